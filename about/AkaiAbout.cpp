/*
 * Builds a fixed-size dialog with the program name, version, rights notice and a disclaimer in
 * English and German, and decides whether it shows itself. The constructor creates and places the
 * child widgets, then hands over to FormCreate, which centres the window and reads and clears the
 * first-start flag in the settings store. If the flag was set, ShowModal runs while the
 * constructor is still active, so the creator gets the object only after that call has ended.
 * Otherwise the window stays hidden until ShowModal is called.
 */
#include "about/AkaiAbout.h"

#include "about/verslab.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

namespace {
constexpr const char *kRightsNotice = "Copyright \u00A9 2026 Zorvek";

QString Disclaimer() {
    const QString notice = QString::fromUtf8(kRightsNotice);
    const QStringList lines{
        QStringLiteral("Pultrion - Disclaimer / Haftungsausschluss"),
        QStringLiteral("=========================================="),
        QString(),
        QStringLiteral("English"),
        QString(),
        QStringLiteral("Pultrion"),
        notice + QStringLiteral(". All rights reserved."),
        QString(),
        QStringLiteral("This software is provided \"as is\", without"),
        QStringLiteral("warranty of any kind, express or implied,"),
        QStringLiteral("including the implied warranties of merchantability"),
        QStringLiteral("and fitness for a particular purpose."),
        QString(),
        QStringLiteral("No support is given for this software. Zorvek is"),
        QStringLiteral("under no obligation to answer questions, to correct"),
        QStringLiteral("errors or to provide updates."),
        QString(),
        QStringLiteral("In no event shall Zorvek be liable for any damage"),
        QStringLiteral("arising from the use of this software or from the"),
        QStringLiteral("inability to use it, including lost data, lost"),
        QStringLiteral("settings and damage to connected equipment."),
        QString(),
        QStringLiteral("By using this software you accept these terms. If"),
        QStringLiteral("you do not accept them, do not use the software."),
        QString(),
        QStringLiteral("Deutsch"),
        QString(),
        QStringLiteral("Pultrion"),
        notice + QStringLiteral(". Alle Rechte vorbehalten."),
        QString(),
        QStringLiteral("Diese Software wird ohne jede Gew\u00E4hrleistung zur"),
        QStringLiteral("Verf\u00FCgung gestellt, weder ausdr\u00FCcklich noch"),
        QStringLiteral("stillschweigend, auch nicht f\u00FCr die Marktg\u00E4ngigkeit"),
        QStringLiteral("oder die Eignung f\u00FCr einen bestimmten Zweck."),
        QString(),
        QStringLiteral("F\u00FCr diese Software wird keine Unterst\u00FCtzung"),
        QStringLiteral("geleistet. Zorvek ist nicht verpflichtet, Fragen zu"),
        QStringLiteral("beantworten, Fehler zu beheben oder"),
        QStringLiteral("Aktualisierungen bereitzustellen."),
        QString(),
        QStringLiteral("Zorvek haftet in keinem Fall f\u00FCr Sch\u00E4den, die aus"),
        QStringLiteral("der Benutzung dieser Software oder aus der"),
        QStringLiteral("Unm\u00F6glichkeit ihrer Benutzung entstehen, auch nicht"),
        QStringLiteral("f\u00FCr verlorene Daten, verlorene Einstellungen oder"),
        QStringLiteral("Sch\u00E4den an angeschlossenen Ger\u00E4ten."),
        QString(),
        QStringLiteral("Mit der Benutzung dieser Software erkennen Sie"),
        QStringLiteral("diese Bedingungen an. Wenn Sie sie nicht anerkennen,"),
        QStringLiteral("benutzen Sie die Software nicht."),
    };
    // Joining puts a line break between entries but none after the last, and an empty QString()
    // entry becomes a blank line.
    return lines.join(QLatin1Char('\n'));
}

// Sizes are in pixels, not points, so the text does not grow with the screen's resolution setting
// and keeps fitting the fixed pixel geometry of the dialog.
QFont ArialPixels(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}
} // namespace

// The child widgets get this dialog as their parent, so Qt deletes them with it. That also holds
// when FormCreate throws, because the QDialog base is complete by then and is destroyed.
TFrmAbout::TFrmAbout(TSettingsStore &store, const TVersionSource &versions, TModalShow modalShow,
                     QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_store(store),
      m_modalShow(std::move(modalShow)), laHead(new QLabel(this)),
      vlVersion(new TVersionLabel(versions, this)), laVersion(new QLabel(this)),
      RichEdit1(new QTextEdit(this)), buOk(new QPushButton(this)) {
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(364, 244);
    setFont(ArialPixels(11));

    laHead->setObjectName(QStringLiteral("laHead"));
    laHead->setGeometry(17, 6, 331, 24);
    laHead->setText(QStringLiteral("Pultrion"));
    laHead->setFont(ArialPixels(21, true));
    QPalette headPalette = laHead->palette();
    headPalette.setColor(QPalette::WindowText, Qt::black);
    laHead->setPalette(headPalette);
    laHead->setAutoFillBackground(false);

    vlVersion->setObjectName(QStringLiteral("vlVersion"));
    vlVersion->move(12, 35);
    // The order of these calls matters: choosing the resource also sets key and prefix, and a new
    // key replaces the prefix again. The prefix "Version:" must therefore come after both, or it
    // would be overwritten.
    vlVersion->SetVersionResource(TVersionResources::vrProductVersion);
    vlVersion->SetVersionResourceKey(QStringLiteral("ProductVersion"));
    vlVersion->SetInfoPrefix(QStringLiteral("Version:"));
    vlVersion->SetShowInfoPrefix(true);
    vlVersion->SetLangCharset(QStringLiteral("040704E4"));

    laVersion->setObjectName(QStringLiteral("laVersion"));
    laVersion->setGeometry(168, 35, 183, 14);
    laVersion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    laVersion->setText(QString::fromUtf8(kRightsNotice));

    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(12, 52, 341, 149);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setPlainText(Disclaimer());

    buOk->setObjectName(QStringLiteral("buOk"));
    buOk->setGeometry(144, 212, 75, 25);
    buOk->setText(QStringLiteral("&Ok"));
    // The clicked signal carries a bool and no sender, so the lambda passes the button itself.
    connect(buOk, &QPushButton::clicked, this, [this] { buOkClick(buOk); });

    setTabOrder(buOk, RichEdit1);
    buOk->setFocus();

    // Must stay the last step: it may run the dialog modally at once, and by then the widgets,
    // texts and the Ok connection have to be in place.
    FormCreate(this);
}

void TFrmAbout::ShowModal() {
    // An empty std::function tests false here; calling it would throw std::bad_function_call.
    if (m_modalShow)
        m_modalShow(*this);
    else
        exec();
}

void TFrmAbout::FormCreate(QObject *) {
    // Adding the screen's own origin keeps the window on its screen in a multi-monitor layout.
    // With an outer width of 364 on a 1920 pixel wide screen that starts at x = 1920, the left
    // edge is 1920 + (1920 - 364) / 2 = 2698.
    const QRect screenArea = screen()->geometry();
    const QSize outer = frameGeometry().size();
    move(screenArea.x() + (screenArea.width() - outer.width()) / 2,
         screenArea.y() + (screenArea.height() - outer.height()) / 2);

    m_store.Open();
    bool firstStart = false;
    try {
        firstStart = m_store.ReadBool(SettingsKey::About, SettingsKey::FirstStart,
                                      SettingsDefault::FirstStart);
        // Cleared before the window appears, so the flag is already off in the store while the
        // dialog is open.
        m_store.WriteBool(SettingsKey::About, SettingsKey::FirstStart, false);
    } catch (...) {
        // The store must not stay open when reading or writing fails; the error itself goes on to
        // the creator.
        m_store.Close();
        throw;
    }
    // Closed before ShowModal, because the modal event loop can run other code for as long as the
    // window is up.
    m_store.Close();

    if (firstStart)
        ShowModal();
}

// Accepting hides the dialog and ends exec(), but does not delete the object.
void TFrmAbout::buOkClick(QObject *) {
    accept();
}
