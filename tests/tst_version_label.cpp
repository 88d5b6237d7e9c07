/*
 * Checks how a version label builds its caption from a language block, a key and an optional
 * prefix, with values looked up in an in-memory table. A test builds a source, hands it to a
 * label, changes properties through the setters and compares the resulting text. The label goes
 * back to the source when a property changes, so the source is declared first and outlives it.
 * Setter order matters too: choosing a resource rewrites both key and prefix, and a new key
 * rewrites the prefix, so a custom prefix has to be set after both.
 */
#include "about/verslab.h"
#include "harness/TestMain.h"
#include "platform/TableVersionSource.h"

#include <array>
#include <vector>

// Lets the enum travel through QVariant, which the test data table needs for addColumn and QFETCH.
// The macro has to stand at global scope, hence its place outside the unnamed namespace.
Q_DECLARE_METATYPE(TVersionResources)

namespace {
// The entries share one block, 040704E4, while a new label looks in 080904E4 and finds nothing
// until its block is changed. SpecialBuild is present but empty and PrivateBuild is absent,
// because the caption tests expect different texts for an empty value and a missing key.
constexpr std::array kGermanBlock{
    TVersionEntry{"040704E4", "CompanyName", "Test Company"},
    TVersionEntry{"040704E4", "FileDescription", "Test description"},
    TVersionEntry{"040704E4", "FileVersion", "5.6.7.8"},
    TVersionEntry{"040704E4", "InternalName", "Test internal"},
    TVersionEntry{"040704E4", "LegalCopyright", "Test rights"},
    TVersionEntry{"040704E4", "OriginalFilename", "test.exe"},
    TVersionEntry{"040704E4", "ProductName", "Test product"},
    TVersionEntry{"040704E4", "ProductVersion", "1.2.3.4"},
    TVersionEntry{"040704E4", "Comments", "Test comment"},
    TVersionEntry{"040704E4", "SpecialBuild", ""},
};

// A label set up as the about window sets up its version label.
void SetUpAsAboutWindow(TVersionLabel &label) {
    // Goes first because it overwrites key and prefix, here with "ProductVersion" and "Product
    // Version:". The key set next is then already in place and leaves the prefix alone.
    label.SetVersionResource(TVersionResources::vrProductVersion);
    label.SetVersionResourceKey(QStringLiteral("ProductVersion"));
    // Must follow the resource choice; set before it, "Version:" would be replaced by "Product
    // Version:".
    label.SetInfoPrefix(QStringLiteral("Version:"));
    label.SetShowInfoPrefix(true);
    label.SetLangCharset(QStringLiteral("040704E4"));
}
} // namespace

// QTest runs the private slots as tests. A slot ending in _data fills the rows for the slot of the
// same name, which then runs once per row. Since Q_OBJECT is used in a .cpp file, the moc output
// has to be included at the end.
class TstVersionLabel : public QObject {
    Q_OBJECT
private slots:
    void startsAsFileVersionOfTheEnglishBlock();
    void choiceSetsKeyAndPrefix_data();
    void choiceSetsKeyAndPrefix();
    void choiceRunsFullyWhenUnchanged();
    void keyBecomesThePrefix();
    void captionTexts_data();
    void captionTexts();
    void unchangedSettingLeavesCaptionAlone();
    void sizesItselfToItsText();
};

void TstVersionLabel::startsAsFileVersionOfTheEnglishBlock() {
    const TTableVersionSource source(kGermanBlock);
    const TVersionLabel label(source);
    QCOMPARE(label.VersionResource(), TVersionResources::vrFileVersion);
    QCOMPARE(label.VersionResourceKey(), QStringLiteral("FileVersion"));
    QCOMPARE(label.InfoPrefix(), QStringLiteral("File Version:"));
    QCOMPARE(label.ShowInfoPrefix(), true);
    QCOMPARE(label.LangCharset(), QStringLiteral("080904E4"));
    QCOMPARE(label.wordWrap(), false);
    QCOMPARE(label.AutoSize(), true);
    // No setter has run, so the constructor itself must have made this caption. The default block
    // is not in the table, which gives the error text behind the prefix.
    QCOMPARE(label.text(), QStringLiteral("File Version: Error retrieving version info"));
}

void TstVersionLabel::choiceSetsKeyAndPrefix_data() {
    QTest::addColumn<TVersionResources>("resource");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("value");

    using R = TVersionResources;
    QTest::newRow("company") << R::vrCompanyName << "CompanyName"
                             << "Company Name:"
                             << "Test Company";
    QTest::newRow("description") << R::vrFileDescription << "FileDescription"
                                 << "File Description:"
                                 << "Test description";
    // This resource is also the label's starting choice, so the row covers choosing what is
    // already chosen.
    QTest::newRow("file version") << R::vrFileVersion << "FileVersion"
                                  << "File Version:"
                                  << "5.6.7.8";
    QTest::newRow("internal") << R::vrInternalName << "InternalName"
                              << "Internal Name:"
                              << "Test internal";
    QTest::newRow("rights") << R::vrLegalCopyright << "LegalCopyright"
                            << "Legal Copyright:"
                            << "Test rights";
    QTest::newRow("file name") << R::vrOriginalFilename << "OriginalFilename"
                               << "Original Filename:"
                               << "test.exe";
    QTest::newRow("product") << R::vrProductName << "ProductName"
                             << "Product Name:"
                             << "Test product";
    QTest::newRow("product version") << R::vrProductVersion << "ProductVersion"
                                     << "Product Version:"
                                     << "1.2.3.4";
    QTest::newRow("comments") << R::vrComments << "Comments"
                              << "Comments:"
                              << "Test comment";
}

void TstVersionLabel::choiceSetsKeyAndPrefix() {
    QFETCH(TVersionResources, resource);
    QFETCH(QString, key);
    QFETCH(QString, prefix);
    QFETCH(QString, value);

    const TTableVersionSource source(kGermanBlock);
    TVersionLabel label(source);
    // Without this the lookup would stay in the default block and each row would show the error
    // text instead of its value.
    label.SetLangCharset(QStringLiteral("040704E4"));
    label.SetVersionResource(resource);
    QCOMPARE(label.VersionResource(), resource);
    QCOMPARE(label.VersionResourceKey(), key);
    QCOMPARE(label.InfoPrefix(), prefix);
    QCOMPARE(label.text(), prefix + QLatin1Char(' ') + value);
}

void TstVersionLabel::choiceRunsFullyWhenUnchanged() {
    const TTableVersionSource source(kGermanBlock);
    TVersionLabel label(source);
    SetUpAsAboutWindow(label);
    QCOMPARE(label.text(), QStringLiteral("Version: 1.2.3.4"));
    // Choosing the current resource again is not skipped, unlike the other setters: it puts the
    // standard prefix back over the custom "Version:".
    label.SetVersionResource(TVersionResources::vrProductVersion);
    QCOMPARE(label.InfoPrefix(), QStringLiteral("Product Version:"));
    QCOMPARE(label.text(), QStringLiteral("Product Version: 1.2.3.4"));
}

void TstVersionLabel::keyBecomesThePrefix() {
    const TTableVersionSource source(kGermanBlock);
    TVersionLabel label(source);
    SetUpAsAboutWindow(label);

    label.SetVersionResourceKey(QStringLiteral("Comments"));
    // A new key is copied into the prefix as it stands, so there is no colon, unlike the
    // "Comments:" that choosing vrComments gives. The chosen resource stays as it was.
    QCOMPARE(label.InfoPrefix(), QStringLiteral("Comments"));
    QCOMPARE(label.text(), QStringLiteral("Comments Test comment"));
    QCOMPARE(label.VersionResource(), TVersionResources::vrProductVersion);

    // A prefix set after the key stays, also when the same key is set again.
    label.SetInfoPrefix(QStringLiteral("Note:"));
    label.SetVersionResourceKey(QStringLiteral("Comments"));
    QCOMPARE(label.text(), QStringLiteral("Note: Test comment"));
}

void TstVersionLabel::captionTexts_data() {
    QTest::addColumn<bool>("withData");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("showPrefix");
    QTest::addColumn<QString>("expected");

    const QString german = QStringLiteral("040704E4");
    const QString version = QStringLiteral("ProductVersion");
    QTest::newRow("about window") << true << german << version << true << "Version: 1.2.3.4";
    QTest::newRow("bare value") << true << german << version << false << "1.2.3.4";
    QTest::newRow("block in small letters")
        << true << QStringLiteral("040704e4") << version << true << "Version: 1.2.3.4";
    QTest::newRow("missing block") << true << QStringLiteral("080904E4") << version << true
                                   << "Version: Error retrieving version info";
    // A block or a key that cannot be found gives the same error text; a key found with an empty
    // value gives "No Version Info" instead.
    QTest::newRow("missing key") << true << german << QStringLiteral("PrivateBuild") << true
                                 << "Version: Error retrieving version info";
    QTest::newRow("empty value") << true << german << QStringLiteral("SpecialBuild") << true
                                 << "Version: No Version Info";
    QTest::newRow("empty value, bare")
        << true << german << QStringLiteral("SpecialBuild") << false << "No Version Info";
    // With no entries at all the text differs from that of a missing block, although the lookup
    // fails in both cases.
    QTest::newRow("no version info")
        << false << german << version << true << "Version: < No Data Available >";
    QTest::newRow("no version info, bare")
        << false << german << version << false << "< No Data Available >";
}

void TstVersionLabel::captionTexts() {
    QFETCH(bool, withData);
    QFETCH(QString, block);
    QFETCH(QString, key);
    QFETCH(bool, showPrefix);
    QFETCH(QString, expected);

    // Both branches are spelled out as spans because the array and an empty span have no common
    // type for the conditional operator to pick by itself.
    const TTableVersionSource source(withData ? std::span<const TVersionEntry>(kGermanBlock)
                                              : std::span<const TVersionEntry>());
    TVersionLabel label(source);
    // Set before the prefix, as a key other than the starting "FileVersion" would overwrite
    // "Version:" with itself.
    label.SetVersionResourceKey(key);
    label.SetInfoPrefix(QStringLiteral("Version:"));
    label.SetShowInfoPrefix(showPrefix);
    label.SetLangCharset(block);
    QCOMPARE(label.text(), expected);
}

void TstVersionLabel::unchangedSettingLeavesCaptionAlone() {
    std::vector<TVersionEntry> entries{{"040704E4", "ProductVersion", "1.0.0.0"}};
    const TTableVersionSource source(entries);
    TVersionLabel label(source);
    SetUpAsAboutWindow(label);
    QCOMPARE(label.text(), QStringLiteral("Version: 1.0.0.0"));

    // The caption is read when a property changes, not again for a value it already has.
    entries.front().Value = "2.0.0.0";
    label.SetLangCharset(QStringLiteral("040704E4"));
    label.SetShowInfoPrefix(true);
    label.SetInfoPrefix(QStringLiteral("Version:"));
    QCOMPARE(label.text(), QStringLiteral("Version: 1.0.0.0"));
    // One real change is enough to read the value afresh, so the new version appears together with
    // the dropped prefix.
    label.SetShowInfoPrefix(false);
    QCOMPARE(label.text(), QStringLiteral("2.0.0.0"));
}

void TstVersionLabel::sizesItselfToItsText() {
    const TTableVersionSource source(kGermanBlock);
    // Declared before the label so that it is destroyed after it; the label then detaches from its
    // parent, which would otherwise try to delete an object on the stack.
    QWidget window;
    TVersionLabel label(source, &window);
    SetUpAsAboutWindow(label);
    const int withPrefix = label.width();
    QCOMPARE(label.size(), label.sizeHint());

    label.SetShowInfoPrefix(false);
    QCOMPARE(label.size(), label.sizeHint());
    QVERIFY(label.width() < withPrefix);

    // With automatic sizing off, the label keeps the width of the bare value while its size hint
    // grows with the returning prefix.
    label.SetAutoSize(false);
    label.SetShowInfoPrefix(true);
    QVERIFY(label.width() < label.sizeHint().width());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstVersionLabel>(argc, argv);
}

#include "tst_version_label.moc"
