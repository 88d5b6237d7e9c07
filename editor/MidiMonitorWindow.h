#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class TMidiInput;
class TMidiMonitorModel;
class TMidiOutput;
class TSettingsStore;

// The MIDI monitor: a window of its own that lists what goes out and comes in, while it is
// open. While it is closed the ports hand it nothing.
class TMidiMonitorWindow : public QWidget {
    Q_OBJECT
public:
    TMidiMonitorWindow(TMidiInput &input, TMidiOutput &output, QWidget *parent = nullptr);
    ~TMidiMonitorWindow() override;

    // Its place, size and whether it was open, from the store and into it; a monitor that has
    // never been shown leaves the store alone.
    void Restore(TSettingsStore &store);
    void Store(TSettingsStore &store) const;

    TMidiMonitorModel &Model() { return *m_model; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Attach(bool attached);
    void CopySelection();
    void SaveLog();
    QString ShownText(const QList<int> &rows) const;

    QPointer<TMidiInput> m_input;
    QPointer<TMidiOutput> m_output;
    TMidiMonitorModel *m_model;
    // Hands the input's messages to the model once the output's messages that went out before
    // them are in it, so that the rows stand in the order of their times.
    class TInputTap;
    std::unique_ptr<TInputTap> m_inputTap;
    QTableView *m_view;
    QCheckBox *m_showPauses;
    QPushButton *m_pause;
    QLabel *m_dropped;
    // Whether the user has it open: hidden along with the main window at the end, it still
    // counts as open, so that it opens again at the next start.
    bool m_open = false;
    bool m_everShown = false;
    QString m_logFolder;
};
