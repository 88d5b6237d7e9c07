/*
 * Checks the about window, TFrmAbout, against fixed geometry, texts and settings traffic. Most
 * tests build a TQuietAbout, whose stored flag keeps the window from showing itself, and then look
 * up the controls by object name. The tests of the first-start flag build the window directly,
 * since its constructor reads the flag, writes it back as 0 and only then calls the show callback.
 * They pass a callback that counts its calls instead of opening anything, and compare the order of
 * events through the memory backend's log or the settings file on disk.
 */
#include "about/AkaiAbout.h"
#include "about/verslab.h"
#include "harness/MemorySettingsBackend.h"
#include "harness/TestMain.h"
#include "platform/TableVersionSource.h"
#include "settings/QSettingsBackend.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsWriteError.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>

#include <array>
#include <memory>

namespace {
// Fixed entries, so that the version label can be compared with an exact text whatever the
// program's own version is.
constexpr std::array kVersions{
    TVersionEntry{"040704E4", "ProductVersion", "1.2.3.4"},
    TVersionEntry{"040704E4", "Comments", "Test comment"},
};

// An about window on a memory store that says it is not the first start, so it does not
// show itself.
struct TQuietAbout {
    TQuietAbout() {
        // The flag has to be stored before the window is built, because the constructor reads it;
        // a missing flag counts as a first start and would call the callback below.
        backend.Values.insert(QStringLiteral("About/First start"), QStringLiteral("0"));
        window = std::make_unique<TFrmAbout>(
            store, versions, [](TFrmAbout &) { QFAIL("the window showed itself"); });
    }

    // Gives null when no child has both the name and the type T.
    template <class T> T *Child(const char *name) const {
        return window->findChild<T *>(QString::fromLatin1(name));
    }

    // The order of these members matters: the store works on the backend, and the window on the
    // store and the versions. Destruction runs the other way, so the window goes first.
    TMemorySettingsBackend backend;
    TSettingsStore store{backend};
    TTableVersionSource versions{kVersions};
    std::unique_ptr<TFrmAbout> window;
};
} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data fills the
// table for the slot of the same name. Each test builds its own window and backend.
class TstAboutWindow : public QObject {
    Q_OBJECT
private slots:
    void isTheFixedDialog();
    void controlsStandWhereTheyBelong_data();
    void controlsStandWhereTheyBelong();
    void textsFitTheirControls();
    void showsTheProductVersion();
    void showsTheProgramsOwnVersion();
    void holdsTheDisclaimer();
    void firstStartFlagIsReadOnceAndCleared_data();
    void firstStartFlagIsReadOnceAndCleared();
    void flagIsOnDiskBeforeTheWindowOpens();
    void failedFlagWriteKeepsTheWindowShut();
    void okClosesTheWindow();
    void okHasTheFocusFirst();
};

void TstAboutWindow::isTheFixedDialog() {
    TQuietAbout about;
    TFrmAbout &window = *about.window;
    QCOMPARE(window.windowTitle(), QStringLiteral("About"));
    QCOMPARE(window.size(), QSize(364, 244));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(window.minimumSize(), QSize(364, 244));
    QCOMPARE(window.maximumSize(), QSize(364, 244));
    QVERIFY(!(window.windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(window.windowFlags() & Qt::WindowTitleHint);
    QCOMPARE(window.font().family(), QStringLiteral("Arial"));
    QCOMPARE(window.font().pixelSize(), 11);

    const QRect screen = window.screen()->geometry();
    // The window is centred on the whole screen, not on the area left free by panels. On an 800 by
    // 600 screen at the origin, the corner is at (800 - 364) / 2 = 218 and (600 - 244) / 2 = 178.
    QCOMPARE(window.frameGeometry().topLeft(),
             QPoint(screen.x() + (screen.width() - window.frameGeometry().width()) / 2,
                    screen.y() + (screen.height() - window.frameGeometry().height()) / 2));

    const QLabel *head = about.Child<QLabel>("laHead");
    QVERIFY(head);
    QCOMPARE(head->text(), QStringLiteral("Pultrion"));
    QCOMPARE(head->font().pixelSize(), 21);
    QVERIFY(head->font().bold());
    QCOMPARE(head->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(!head->autoFillBackground());
}

// vlVersion has no row here: textsFitTheirControls checks its position and bounds its extent by
// its neighbours.
void TstAboutWindow::controlsStandWhereTheyBelong_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("laHead") << "laHead" << QRect(17, 6, 331, 24);
    QTest::newRow("laVersion") << "laVersion" << QRect(168, 35, 183, 14);
    QTest::newRow("RichEdit1") << "RichEdit1" << QRect(12, 52, 341, 149);
    QTest::newRow("buOk") << "buOk" << QRect(144, 212, 75, 25);
}

void TstAboutWindow::controlsStandWhereTheyBelong() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    TQuietAbout about;
    const QWidget *control = about.window->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
}

void TstAboutWindow::textsFitTheirControls() {
    TQuietAbout about;
    const auto *version = about.Child<TVersionLabel>("vlVersion");
    const auto *rights = about.Child<QLabel>("laVersion");
    const auto *head = about.Child<QLabel>("laHead");
    QVERIFY(version && rights && head);

    QCOMPARE(version->pos(), QPoint(12, 35));
    // QRect::right() is the last column inside the rectangle. With the label at 12 and the notice
    // at 168, a width of 156 still passes, as 12 + 156 - 1 = 167.
    QVERIFY2(version->geometry().right() < rights->x(), "the version runs into the rights notice");
    // 52 is the top of RichEdit1, so from y 35 the label may be at most 17 high.
    QVERIFY(version->geometry().bottom() < 52);
    // The cast gives the list a single element type, without which it could not be deduced.
    for (const QLabel *label : {static_cast<const QLabel *>(version), rights, head}) {
        const QSize needed = label->fontMetrics().size(0, label->text());
        QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                 qPrintable(label->objectName()));
    }
}

void TstAboutWindow::showsTheProductVersion() {
    TQuietAbout about;
    const auto *version = about.Child<TVersionLabel>("vlVersion");
    QVERIFY(version);
    QCOMPARE(version->VersionResource(), TVersionResources::vrProductVersion);
    QCOMPARE(version->VersionResourceKey(), QStringLiteral("ProductVersion"));
    QCOMPARE(version->InfoPrefix(), QStringLiteral("Version:"));
    QCOMPARE(version->LangCharset(), QStringLiteral("040704E4"));
    QCOMPARE(version->text(), QStringLiteral("Version: 1.2.3.4"));
}

void TstAboutWindow::showsTheProgramsOwnVersion() {
    TMemorySettingsBackend backend;
    backend.Values.insert(QStringLiteral("About/First start"), QStringLiteral("0"));
    TSettingsStore store(backend);
    // Built without a table, the source answers with the program's own entries. The test checks
    // only the form of the version number, so a new version does not break it.
    const TTableVersionSource versions;
    const TFrmAbout window(store, versions);
    const auto *version = window.findChild<TVersionLabel *>(QStringLiteral("vlVersion"));
    QVERIFY(version);
    static const QRegularExpression fourParts(
        QStringLiteral("^Version: \\d+\\.\\d+\\.\\d+\\.\\d+$"));
    QVERIFY2(fourParts.match(version->text()).hasMatch(), qPrintable(version->text()));

    const TTableVersionSource program;
    QCOMPARE(program.Value(QStringLiteral("040704E4"), QStringLiteral("CompanyName")),
             QStringLiteral("Zorvek"));
    QCOMPARE(program.Value(QStringLiteral("040704E4"), QStringLiteral("ProductName")),
             QStringLiteral("Pultrion"));
    QCOMPARE(program.Value(QStringLiteral("040704E4"), QStringLiteral("FileVersion")),
             program.Value(QStringLiteral("040704E4"), QStringLiteral("ProductVersion")));
}

void TstAboutWindow::holdsTheDisclaimer() {
    TQuietAbout about;
    const auto *edit = about.Child<QTextEdit>("RichEdit1");
    const auto *rights = about.Child<QLabel>("laVersion");
    QVERIFY(edit && rights);
    QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!edit->isReadOnly());

    const QStringList lines = edit->toPlainText().split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= 40 && lines.size() <= 60, qPrintable(QString::number(lines.size())));
    QVERIFY(lines[0].contains(QStringLiteral("Pultrion")));
    // The underline is as long as the title, so a changed title needs a changed underline.
    QCOMPARE(lines[1], QString(lines[0].size(), QLatin1Char('=')));
    QVERIFY(rights->text().contains(QStringLiteral("Zorvek")));
    // The disclaimer repeats the label's notice word for word in two places, so all three texts
    // must change together.
    QCOMPARE(edit->toPlainText().count(rights->text()), 2);
    QCOMPARE(edit->toPlainText().count(QStringLiteral("Pultrion")), 3);
}

void TstAboutWindow::firstStartFlagIsReadOnceAndCleared_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("shown");

    // An invalid variant stands for a missing key. Of these rows only "0" keeps the window shut;
    // even a text that is no number shows it.
    QTest::newRow("very first run") << QVariant() << true;
    QTest::newRow("after a normal run") << QVariant(QStringLiteral("0")) << false;
    QTest::newRow("flag set") << QVariant(QStringLiteral("1")) << true;
    QTest::newRow("flag 2") << QVariant(QStringLiteral("2")) << true;
    QTest::newRow("no number") << QVariant(QStringLiteral("abc")) << true;
}

void TstAboutWindow::firstStartFlagIsReadOnceAndCleared() {
    QFETCH(QVariant, stored);
    QFETCH(bool, shown);

    TMemorySettingsBackend backend;
    if (stored.isValid())
        backend.Values.insert(QStringLiteral("About/First start"), stored);
    TSettingsStore store(backend);
    const TTableVersionSource versions(kVersions);
    int shows = 0;
    // The callback writes into the backend's own log, which puts the showing in order with the
    // settings calls.
    const TFrmAbout window(store, versions, [&](TFrmAbout &) {
        ++shows;
        backend.Log.append(QStringLiteral("show"));
    });

    // The flag is written back even when it was already 0, and the store is closed before the
    // window shows.
    QStringList expected{"open", "read About/First start", "write About/First start=0", "close"};
    if (shown)
        expected.append(QStringLiteral("show"));
    QCOMPARE(backend.Log, expected);
    QCOMPARE(shows, shown ? 1 : 0);
    QCOMPARE(backend.Values.value(QStringLiteral("About/First start")), QVariant("0"));
}

void TstAboutWindow::flagIsOnDiskBeforeTheWindowOpens() {
    QTemporaryDir dir;
    // The path applies only to QSettings objects created afterwards, so it is set before the
    // backend exists.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    const QString file = dir.filePath(QStringLiteral("Zorvek/Pultrion.conf"));
    TQSettingsBackend backend;
    TSettingsStore store(backend);
    const TTableVersionSource versions(kVersions);

    QByteArray onDisk;
    int shows = 0;
    // The file is read inside the callback, at the moment the window would open. If it is missing,
    // onDisk stays empty and the comparison below fails.
    const auto showModal = [&](TFrmAbout &) {
        ++shows;
        QFile stored(file);
        if (stored.open(QIODevice::ReadOnly))
            onDisk = stored.readAll();
    };
    { const TFrmAbout first(store, versions, showModal); }
    QCOMPARE(shows, 1);
    // QSettings escapes the space in the key as %20.
    QCOMPARE(onDisk, QByteArray("[About]\nFirst%20start=0\n"));
    QVERIFY(!store.IsOpen());

    // The second window finds the 0 left by the first, so the count stays at 1.
    const TFrmAbout second(store, versions, showModal);
    QCOMPARE(shows, 1);
}

void TstAboutWindow::failedFlagWriteKeepsTheWindowShut() {
    TMemorySettingsBackend backend;
    // The constructor's first write is the one of the flag.
    backend.FailAtWrite(1);
    TSettingsStore store(backend);
    const TTableVersionSource versions(kVersions);
    int shows = 0;
    try {
        TFrmAbout window(store, versions, [&](TFrmAbout &) { ++shows; });
        QFAIL("the failed write went unnoticed");
    } catch (const ESettingsWriteError &error) {
        QCOMPARE(error.Name(), QStringLiteral("First start"));
        QCOMPARE(error.Section(), QStringLiteral("About"));
    }
    // The exception must leave the constructor before the callback is called, and with the store
    // closed all the same.
    QCOMPARE(shows, 0);
    QVERIFY(!store.IsOpen());
    QCOMPARE(backend.Log.last(), QStringLiteral("close"));
}

void TstAboutWindow::okClosesTheWindow() {
    TQuietAbout about;
    TFrmAbout &window = *about.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *ok = about.Child<QPushButton>("buOk");
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("&Ok"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY(!window.isVisible());
    // The result tells acceptance through the button from a window that was merely closed or
    // rejected.
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

void TstAboutWindow::okHasTheFocusFirst() {
    TQuietAbout about;
    TFrmAbout &window = *about.window;
    window.show();
    window.activateWindow();
    // Qt reports a focus widget only while one of the program's windows is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget *ok = about.Child<QWidget>("buOk");
    QWidget *edit = about.Child<QWidget>("RichEdit1");
    QTRY_COMPARE(QApplication::focusWidget(), ok);
    QTest::keyClick(&window, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstAboutWindow>(argc, argv);
}

#include "tst_about_window.moc"
