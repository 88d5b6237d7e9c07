#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTextEdit;
class TSettingsStore;
class TVersionLabel;
class TVersionSource;

// The about window: name, version, rights notice and disclaimer. Creating it reads and
// clears the first-start flag of the settings, and on a first start it shows itself modally
// before the constructor returns.
class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    // How the window is shown modally; by default exec(). Tests put a recorder here.
    using TModalShow = std::function<void(TFrmAbout &)>;

    // A failing write of the first-start flag leaves the constructor with
    // ESettingsWriteError; the store is closed again and the window not shown.
    TFrmAbout(TSettingsStore &store, const TVersionSource &versions, TModalShow modalShow = {},
              QWidget *parent = nullptr);

    void ShowModal();

private:
    void FormCreate(QObject *sender);
    void buOkClick(QObject *sender);

    TSettingsStore &m_store;
    TModalShow m_modalShow;

    QLabel *laHead;
    TVersionLabel *vlVersion;
    QLabel *laVersion;
    // The box with the disclaimer.
    QTextEdit *RichEdit1;
    QPushButton *buOk;
};
