/*
 * Drives TSettingsStore from opening to closing and checks both what it returns and what it leaves
 * on disk. Most tests point QSettings at a temporary folder through TSettingsFolder, open a store
 * over TQSettingsBackend, write through it and then read the file's lines back as text. Tests
 * about failing or refused calls use TMemorySettingsBackend instead, which can fail at a chosen
 * write and keeps a log. The last tests call SettingsFile directly to see which lock files and
 * temporary files go and which stay. The QSettings path is shared by the whole process, so the
 * folder object has to come before the backend in each test that uses the native file.
 */
#include "harness/MemorySettingsBackend.h"
#include "harness/TestMain.h"
#include "module/SgPart.h"
#include "settings/QSettingsBackend.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsWriteError.h"

#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <functional>

namespace {
// A fresh folder for the user's native settings. QSettings keeps what it read per file
// for the whole process, so every test plants its file here before a store is opened.
class TSettingsFolder {
public:
    // Setting the path affects only QSettings objects made later, so this must run before a
    // backend opens. The text in `below` is appended as it is, which lets a test name a location
    // that cannot be created. FilePath() leaves `below` out, so it matches the store's file only
    // when `below` is empty.
    explicit TSettingsFolder(const QString &below = QString()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path() + below);
    }

    QString FilePath() const { return m_dir.filePath(QStringLiteral("Zorvek/Pultrion.conf")); }
    QString Path() const { return m_dir.path(); }

    // The checks return from this helper only, not from the test that called it. The file is
    // closed when `file` goes out of scope, so the contents are on disk once the call returns.
    void Plant(const QByteArray &contents) const {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Zorvek")));
        QFile file(FilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }

    // The lines of one [section] of the file as it is on disk now.
    QStringList SectionLines(const QString &section) const {
        QFile file(FilePath());
        // A missing file gives the same empty list as a missing section, so a test that expects
        // lines fails in either case.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        bool inside = false;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            // Each header line switches the state afresh: for "Global", the line "[Global]" turns
            // collecting on and a following "[Window]" turns it off again. Lines before the first
            // header are skipped.
            if (line.startsWith(QLatin1Char('[')))
                inside = line == QLatin1Char('[') + section + QLatin1Char(']');
            else if (inside && !line.isEmpty())
                lines.append(line);
        }
        return lines;
    }

private:
    QTemporaryDir m_dir;
};

// Repeats A to Z, so a shifted or cut copy shows up in a comparison: 577 bytes end with 'E', since
// 576 % 26 is 4. Plain letters need no escaping in the ini format and can be planted as they are.
QByteArray Letters(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>('A' + i % 26));
    return bytes;
}

using TBuffer = std::array<std::uint8_t, TSgPart::BlockSize>;
using TWrite = std::function<void(TSettingsStore &)>;

// Copies the first `count` bytes, so the result does not depend on the buffer afterwards. `count`
// must not exceed the buffer's size.
QByteArray ToBytes(const TBuffer &buffer, std::size_t count) {
    return QByteArray(reinterpret_cast<const char *>(buffer.data()), static_cast<qsizetype>(count));
}
} // namespace

// Qt Test finds the tests through the meta-object, so they have to be private slots. As the class
// stands in a .cpp file, the .moc include at the end is needed for that meta-object.
class TstSettingsStore : public QObject {
    Q_OBJECT
private slots:
    // A slot named like a test plus "_data" supplies that test's rows. The tie is the name alone,
    // so both have to be renamed together.
    void readsStoredValues_data();
    void readsStoredValues();
    void writesTextOnly_data();
    void writesTextOnly();
    void textComesBackUnchanged_data();
    void textComesBackUnchanged();
    void readsPartValues_data();
    void readsPartValues();
    void partValueComesBackWhole();
    void partValueNames();
    void eachWriteIsOnDiskBeforeTheNext();
    void failedWriteEndsWithItsName_data();
    void failedWriteEndsWithItsName();
    void locationThatCannotBeCreated_data();
    void locationThatCannotBeCreated();
    void closedStoreRefusesAccess();
    void batchReplacesTheFileOnceAndKeepsUnknownValues();
    void batchClosedBeforeItsCommitStoresNothing();
    void failedCommitNamesTheFileAndTheReason();
    void staleLockFilesAreRemoved_data();
    void staleLockFilesAreRemoved();
    void lockOfALiveHolderStays();
    void temporaryFilesOfAKilledWriterAreRemovedAtTheNextStore();
    void temporaryFilesStayWhileAWriterHoldsTheLock();
};

// The type held in `expected` decides which read method the test calls, so it must be exactly a
// QString, an int or a bool.
void TstSettingsStore::readsStoredValues_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("expected");

    const QString global = SettingsKey::Global;
    const QByteArray none;
    // A missing key: every default of the stored values that does not depend on the screen.
    QTest::newRow("missing In") << none << global << QString(SettingsKey::In)
                                << QVariant(QString(SettingsDefault::Device))
                                << QVariant(QStringLiteral("[None]"));
    QTest::newRow("missing Out") << none << global << QString(SettingsKey::Out)
                                 << QVariant(QString(SettingsDefault::Device))
                                 << QVariant(QStringLiteral("[None]"));
    QTest::newRow("missing Multi") << none << global << QString(SettingsKey::Multi)
                                   << QVariant(SettingsDefault::Multi) << QVariant(true);
    QTest::newRow("missing RevNum") << none << global << QString(SettingsKey::RevNum)
                                    << QVariant(SettingsDefault::RevNum) << QVariant(0);
    QTest::newRow("missing Reverb") << none << global << QString(SettingsKey::Reverb)
                                    << QVariant(SettingsDefault::Reverb) << QVariant(true);
    QTest::newRow("missing Master") << none << global << QString(SettingsKey::Master)
                                    << QVariant(SettingsDefault::Master) << QVariant(65);
    QTest::newRow("missing PartNr") << none << global << QString(SettingsKey::PartNr)
                                    << QVariant(SettingsDefault::PartNr) << QVariant(1);
    QTest::newRow("missing First start")
        << none << QString(SettingsKey::About) << QString(SettingsKey::FirstStart)
        << QVariant(SettingsDefault::FirstStart) << QVariant(true);
    QTest::newRow("missing Left") << none << QString(SettingsKey::Window)
                                  << QString(SettingsKey::Left) << QVariant(218) << QVariant(218);
    // The file exists here and holds another section, unlike the rows above, which run without a
    // file. The negative default must come through unchanged.
    QTest::newRow("missing section, others there")
        << QByteArray("[Global]\nMaster=100\n") << QString(SettingsKey::Window)
        << QString(SettingsKey::Top) << QVariant(-3) << QVariant(-3);

    // Plants one raw text as Master. Where the text is no number, the expected value equals the
    // default; where it is one, a default that differs from it proves that the text was really
    // parsed.
    const auto master = [&](const char *row, const QByteArray &text, int defaultValue,
                            int expected) {
        QTest::newRow(row) << QByteArray("[Global]\nMaster=" + text + "\n") << global
                           << QString(SettingsKey::Master) << QVariant(defaultValue)
                           << QVariant(expected);
    };
    // 0x41 is 65, the same as the default, so this row alone could not tell parsing from falling
    // back. The next row repeats it with default 7 and still expects 65.
    master("Master 0x41", "0x41", 65, 65);
    master("Master 0x41, other default", "0x41", 7, 65);
    master("Master 0X7f", "0X7f", 7, 127);
    master("Master abc", "abc", 65, 65);
    // A value is handed back as stored, with no limit applied by the store.
    master("Master 200", "200", 65, 200);
    master("Master -12", "-12", 65, -12);
    master("Master +70", "+70", 7, 70);
    // A sign needs digits after it and only one sign is taken, so these three texts give the
    // default, while "+70" above gives 70.
    master("Master + alone", "+", 7, 7);
    master("Master +-5", "+-5", 7, 7);
    master("Master ++5", "++5", 7, 7);
    master("Master 0x alone", "0x", 7, 7);
    master("Master 0x-5", "0x-5", 7, 7);
    // The whole text has to be a number. A valid start such as 0x1 or 12 is not used on its own.
    master("Master 0x1G", "0x1G", 7, 7);
    master("Master 12abc", "12abc", 7, 7);
    master("Master empty", "", 7, 7);
    // 4294967296 is 2 to the power of 32 and would become 0 if it were cut to 32 bits. The default
    // is expected instead.
    master("Master beyond an integer", "4294967296", 7, 7);
    // QSettings turns this notation into a byte array and not into text, so the digits inside are
    // not read as a number.
    master("Master stored as bytes", "@ByteArray(200)", 7, 7);

    // Flags are read as numbers, and any of these other than zero counts as true. The numeric rows
    // use a default opposite to the expected result, so falling back to it would fail them.
    const auto multi = [&](const char *row, const QByteArray &text, bool defaultValue,
                           bool expected) {
        QTest::newRow(row) << QByteArray("[Global]\nMulti=" + text + "\n") << global
                           << QString(SettingsKey::Multi) << QVariant(defaultValue)
                           << QVariant(expected);
    };
    multi("Multi 2", "2", false, true);
    multi("Multi -1", "-1", false, true);
    multi("Multi 0", "0", true, false);
    multi("Multi 0x0", "0x0", true, false);
    // Text that is no number gives the default, which takes two rows to show: a fixed answer could
    // satisfy only one of them.
    multi("Multi abc, default true", "abc", true, true);
    multi("Multi abc, default false", "abc", false, false);

    const auto in = [&](const char *row, const QByteArray &line, const QString &expected) {
        QTest::newRow(row) << QByteArray("[Global]\n" + line + "\n") << global
                           << QString(SettingsKey::In) << QVariant(QStringLiteral("[None]"))
                           << QVariant(expected);
    };
    // A key that is present with nothing after the equals sign is an empty text and does not bring
    // the default back.
    in("In empty", "In=", QString());
    in("In device name", "In=\"Synth, Port 1\"", QStringLiteral("Synth, Port 1"));
    // Without quotes, QSettings splits the line at the comma and returns a list. The store does
    // not join it again but gives the default, whereas the quoted row above returns the full name.
    in("In stored as a list", "In=Synth, Port 1", QStringLiteral("[None]"));
    in("In stored as bytes", "In=@ByteArray(Synth)", QStringLiteral("[None]"));
}

void TstSettingsStore::readsStoredValues() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, expected);

    // Declared first and so destroyed last: the temporary folder is still there while the store
    // and the backend are torn down.
    TSettingsFolder folder;
    // Rows with nothing stored run without any file, which tests a first start and not an empty
    // file.
    if (!stored.isEmpty())
        folder.Plant(stored);
    TQSettingsBackend backend;
    TSettingsStore store(backend);
    store.Open();
    // An unknown type fails in the default branch, so a wrongly built row cannot pass without
    // having compared anything.
    switch (expected.typeId()) {
    case QMetaType::QString:
        QCOMPARE(store.ReadString(section, name, defaultValue.toString()), expected.toString());
        break;
    case QMetaType::Int:
        QCOMPARE(store.ReadInteger(section, name, defaultValue.toInt()), expected.toInt());
        break;
    case QMetaType::Bool:
        QCOMPARE(store.ReadBool(section, name, defaultValue.toBool()), expected.toBool());
        break;
    default:
        QFAIL("unexpected kind of value");
    }
}

// Each row makes a single write and names the exact line that must result. Numbers and flags have
// to appear as plain digits, not in a typed notation of QSettings.
void TstSettingsStore::writesTextOnly_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<TWrite>("write");
    QTest::addColumn<QString>("line");

    QTest::newRow("integer 65") << QStringLiteral("Global") << TWrite([](TSettingsStore &s) {
        s.WriteInteger(SettingsKey::Global, SettingsKey::Master, 65);
    }) << QStringLiteral("Master=65");
    QTest::newRow("integer -1") << QStringLiteral("Global") << TWrite([](TSettingsStore &s) {
        s.WriteInteger(SettingsKey::Global, SettingsKey::RevNum, -1);
    }) << QStringLiteral("RevNum=-1");
    QTest::newRow("negative left edge")
        << QStringLiteral("Window") << TWrite([](TSettingsStore &s) {
               s.WriteInteger(SettingsKey::Window, SettingsKey::Left, -1280);
           })
        << QStringLiteral("Left=-1280");
    QTest::newRow("flag true") << QStringLiteral("Global") << TWrite([](TSettingsStore &s) {
        s.WriteBool(SettingsKey::Global, SettingsKey::Multi, true);
    }) << QStringLiteral("Multi=1");
    // The key contains a space, which the ini format stores as %20. Only the name is changed; the
    // flag is still a plain 0.
    QTest::newRow("flag false") << QStringLiteral("About") << TWrite([](TSettingsStore &s) {
        s.WriteBool(SettingsKey::About, SettingsKey::FirstStart, false);
    }) << QStringLiteral("First%20start=0");
    QTest::newRow("text") << QStringLiteral("Global") << TWrite([](TSettingsStore &s) {
        s.WriteString(SettingsKey::Global, SettingsKey::Out, QStringLiteral("[None]"));
    }) << QStringLiteral("Out=[None]");
}

void TstSettingsStore::writesTextOnly() {
    QFETCH(QString, section);
    QFETCH(TWrite, write);
    QFETCH(QString, line);

    TSettingsFolder folder;
    TQSettingsBackend backend;
    TSettingsStore store(backend);
    store.Open();
    write(store);
    store.Close();
    // The whole section is compared with one line, so an extra key or a second copy of the key
    // fails the test too.
    QCOMPARE(folder.SectionLines(section), QStringList{line});
}

// Texts that the ini format has to quote or escape, or that QSettings would otherwise take for
// another type.
void TstSettingsStore::textComesBackUnchanged_data() {
    QTest::addColumn<QString>("text");
    // A null QString compares equal to an empty one. The row makes sure that a stored empty text
    // is told apart from a missing key, which would read as "default".
    QTest::newRow("empty") << QString();
    QTest::newRow("comma") << QStringLiteral("Synth, Port 1");
    QTest::newRow("quotes and backslash") << QStringLiteral("\"A\\B\"");
    // QSettings gives a leading @ a meaning of its own. The text must return as these characters
    // and not as a byte array holding "x".
    QTest::newRow("leading at sign") << QStringLiteral("@ByteArray(x)");
    QTest::newRow("spaces around") << QStringLiteral("  Port  ");
    QTest::newRow("umlaut") << QStringLiteral("Ger\u00E4t 2");
    QTest::newRow("digits") << QStringLiteral("65");
}

void TstSettingsStore::textComesBackUnchanged() {
    QFETCH(QString, text);
    TSettingsFolder folder;
    TQSettingsBackend backend;
    TSettingsStore store(backend);
    store.Open();
    store.WriteString(SettingsKey::Global, SettingsKey::In, text);
    store.Close();
    // Reading goes through a second Open() of the same store, so this also shows that a store can
    // be used again after Close().
    store.Open();
    QCOMPARE(store.ReadString(SettingsKey::Global, SettingsKey::In, QStringLiteral("default")),
             text);
}

// A block holds 578 bytes. A shorter value is accepted and its length returned, a longer one is
// refused as a whole with 0, and a value that is not a byte array is refused even when its length
// is right.
void TstSettingsStore::readsPartValues_data() {
    QTest::addColumn<QByteArray>("part05");
    QTest::addColumn<int>("expectedCount");

    QTest::newRow("577 bytes") << QByteArray("Part05=@ByteArray(" + Letters(577) + ")") << 577;
    QTest::newRow("579 bytes") << QByteArray("Part05=@ByteArray(" + Letters(579) + ")") << 0;
    QTest::newRow("text") << QByteArray("Part05=" + Letters(578)) << 0;
    QTest::newRow("list") << QByteArray("Part05=ab, cd") << 0;
    QTest::newRow("missing") << QByteArray() << 0;
}

void TstSettingsStore::readsPartValues() {
    QFETCH(QByteArray, part05);
    QFETCH(int, expectedCount);

    const QByteArray neighbour = Letters(578);
    TSettingsFolder folder;
    // Values written without a section belong to [General] in the ini format. The value under test
    // sits between two good neighbours, so damage to either side would show.
    folder.Plant("[General]\nPart04=@ByteArray(" + neighbour + ")\n" + part05 +
                 "\nPart06=@ByteArray(" + neighbour + ")\n");
    TQSettingsBackend backend;
    TSettingsStore store(backend);
    store.Open();

    TBuffer buffer;
    // 0xEE is not one of the planted letters. If it is still in every byte after a refused read,
    // the store has left the caller's buffer alone.
    buffer.fill(0xEE);
    QCOMPARE(store.ReadBlock(QStringLiteral("Part05"), buffer),
             static_cast<std::size_t>(expectedCount));
    if (expectedCount == 0)
        QVERIFY(
            std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0xEE; }));
    else
        QCOMPARE(ToBytes(buffer, static_cast<std::size_t>(expectedCount)), Letters(expectedCount));

    for (const char *name : {"Part04", "Part06"}) {
        // Both neighbours hold the same bytes, so without clearing, what was left from Part04
        // could pass for a good read of Part06.
        buffer.fill(0);
        QCOMPARE(store.ReadBlock(QString::fromLatin1(name), buffer), TSgPart::BlockSize);
        QCOMPARE(ToBytes(buffer, TSgPart::BlockSize), neighbour);
    }
}

void TstSettingsStore::partValueComesBackWhole() {
    TBuffer written;
    // Since 7 and 256 share no factor, any 256 bytes in a row contain every byte value once, from
    // 3 at index 0 and 255 at index 36 on to 6 at index 37. The block therefore includes zero
    // bytes, quotes and backslashes.
    for (std::size_t i = 0; i < written.size(); ++i)
        written[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);

    TSettingsFolder folder;
    TQSettingsBackend backend;
    TSettingsStore store(backend);
    store.Open();
    store.WriteBlock(QStringLiteral("Part05"), written);
    store.Close();

    const QStringList lines = folder.SectionLines(QStringLiteral("General"));
    // However many bytes had to be escaped, the value must stay a single line.
    QCOMPARE(lines.size(), 1);
    // Quoted when the bytes hold characters that the file format reserves.
    QVERIFY(lines.first().startsWith(QStringLiteral("Part05=@ByteArray(")) ||
            lines.first().startsWith(QStringLiteral("Part05=\"@ByteArray(")));

    store.Open();
    // Starts out as zeros, so the final comparison can succeed only with bytes that the read
    // delivered.
    TBuffer read{};
    QCOMPARE(store.ReadBlock(QStringLiteral("Part05"), read), TSgPart::BlockSize);
    QCOMPARE(ToBytes(read, read.size()), ToBytes(written, written.size()));
}

// The number is padded to two digits; 0 and 16 are the first and the last slot that the shutdown
// sequence in failedWriteEndsWithItsName uses.
void TstSettingsStore::partValueNames() {
    QCOMPARE(TSettingsStore::PartValueName(0), QStringLiteral("Part00"));
    QCOMPARE(TSettingsStore::PartValueName(9), QStringLiteral("Part09"));
    QCOMPARE(TSettingsStore::PartValueName(16), QStringLiteral("Part16"));
}

// The file is read between the writes while the store is still open. Outside a batch, a write may
// not wait for Close().
void TstSettingsStore::eachWriteIsOnDiskBeforeTheNext() {
    TSettingsFolder folder;
    TQSettingsBackend backend;
    TSettingsStore store(backend);
    store.Open();
    store.WriteString(SettingsKey::Global, SettingsKey::In, QStringLiteral("Keyboard"));
    QCOMPARE(folder.SectionLines(QStringLiteral("Global")), QStringList{"In=Keyboard"});
    store.WriteInteger(SettingsKey::Global, SettingsKey::Master, 100);
    QCOMPARE(folder.SectionLines(QStringLiteral("Global")),
             (QStringList{"In=Keyboard", "Master=100"}));
    TBuffer block{};
    store.WriteBlock(QStringLiteral("Part00"), block);
    QCOMPARE(folder.SectionLines(QStringLiteral("General")).size(), 1);
}

// Writes are counted from 1. Nine settings come first, so Part00 is the tenth write and Part16 is
// number 26, which is 9 + 17. Part values have no section, hence the empty text.
void TstSettingsStore::failedWriteEndsWithItsName_data() {
    QTest::addColumn<int>("failingWrite");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");

    QTest::newRow("fifth write") << 5 << QStringLiteral("Global") << QStringLiteral("Reverb");
    QTest::newRow("window top") << 9 << QStringLiteral("Window") << QStringLiteral("Top");
    QTest::newRow("first part value") << 10 << QString() << QStringLiteral("Part00");
    QTest::newRow("last part value") << 26 << QString() << QStringLiteral("Part16");
}

void TstSettingsStore::failedWriteEndsWithItsName() {
    QFETCH(int, failingWrite);
    QFETCH(QString, section);
    QFETCH(QString, name);

    TMemorySettingsBackend backend;
    backend.FailAtWrite(failingWrite);
    TSettingsStore store(backend);
    store.Open();

    // The writes of a shutdown, in their order; each is made only after the one before
    // went through.
    const TBuffer block{};
    // The order is part of the test: the row numbers and the list of keys below both rely on it. A
    // write that is added or moved needs all three changed.
    const std::function<void()> writes[] = {
        [&] { store.WriteString(SettingsKey::Global, SettingsKey::In, QStringLiteral("Kbd")); },
        [&] { store.WriteString(SettingsKey::Global, SettingsKey::Out, QStringLiteral("Syn")); },
        [&] { store.WriteBool(SettingsKey::Global, SettingsKey::Multi, false); },
        [&] { store.WriteInteger(SettingsKey::Global, SettingsKey::RevNum, 3); },
        [&] { store.WriteBool(SettingsKey::Global, SettingsKey::Reverb, false); },
        [&] { store.WriteInteger(SettingsKey::Global, SettingsKey::Master, 90); },
        [&] { store.WriteInteger(SettingsKey::Global, SettingsKey::PartNr, 4); },
        [&] { store.WriteInteger(SettingsKey::Window, SettingsKey::Left, 10); },
        [&] { store.WriteInteger(SettingsKey::Window, SettingsKey::Top, 20); },
    };
    const QStringList keys{"Global/In",     "Global/Out",    "Global/Multi",
                           "Global/RevNum", "Global/Reverb", "Global/Master",
                           "Global/PartNr", "Window/Left",   "Window/Top"};

    QString thrownName;
    QString thrownSection;
    QString message;
    int written = 0;
    try {
        for (const auto &write : writes) {
            write();
            // Counted only after the call has returned. A throwing write skips this line and
            // leaves both loops, so failing at write 5 gives 4 here.
            ++written;
        }
        for (int slot = 0; slot <= 16; ++slot) {
            store.WriteBlock(TSettingsStore::PartValueName(slot), block);
            ++written;
        }
    } catch (const ESettingsWriteError &error) {
        thrownName = error.Name();
        thrownSection = error.Section();
        message = QString::fromUtf8(error.what());
    }
    QCOMPARE(written, failingWrite - 1);
    QCOMPARE(thrownName, name);
    QCOMPARE(thrownSection, section);
    // For part values the section is empty, and any text contains the empty text, so only the name
    // is really checked there.
    QVERIFY2(message.contains(name) && message.contains(section), qPrintable(message));

    // Rebuilds what must have been stored before the failure. With write 5 failing, these are the
    // first 4 keys and the loop below does not run; with write 26 failing, 25 writes are done,
    // which gives all 9 keys and Part00 to Part15.
    QStringList expectedKeys = keys.mid(0, std::min<int>(written, keys.size()));
    for (int slot = 0; slot < written - keys.size(); ++slot)
        expectedKeys.append(TSettingsStore::PartValueName(slot));
    expectedKeys.sort();
    QCOMPARE(backend.Values.keys(), expectedKeys);
}

// One row for each kind of value, so that text, flag and block writes each report the failure
// under their own name.
void TstSettingsStore::locationThatCannotBeCreated_data() {
    QTest::addColumn<TWrite>("write");
    QTest::addColumn<QString>("name");

    QTest::newRow("text") << TWrite([](TSettingsStore &s) {
        s.WriteString(SettingsKey::Global, SettingsKey::In, QStringLiteral("Kbd"));
    }) << QStringLiteral("In");
    QTest::newRow("flag") << TWrite([](TSettingsStore &s) {
        s.WriteBool(SettingsKey::About, SettingsKey::FirstStart, false);
    }) << QStringLiteral("First start");
    QTest::newRow("part value") << TWrite([](TSettingsStore &s) {
        const TBuffer block{};
        s.WriteBlock(QStringLiteral("Part07"), block);
    }) << QStringLiteral("Part07");
}

void TstSettingsStore::locationThatCannotBeCreated() {
    QFETCH(TWrite, write);
    QFETCH(QString, name);

    // The settings folder would have to be created below a regular file.
    TSettingsFolder folder(QStringLiteral("/blocker/config"));
    // A folder cannot be made below a regular file whatever rights the user has, so this fails
    // even for an administrator, unlike a folder without write permission.
    QFile blocker(folder.Path() + QStringLiteral("/blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    TQSettingsBackend backend;
    TSettingsStore store(backend);
    store.Open();
    try {
        write(store);
        // Reached only if nothing was thrown; a write that fails silently would otherwise let the
        // test pass.
        QFAIL("the write was reported as done");
    } catch (const ESettingsWriteError &error) {
        QCOMPARE(error.Name(), name);
        QVERIFY(QString::fromUtf8(error.what()).contains(name));
    }
}

void TstSettingsStore::closedStoreRefusesAccess() {
    TMemorySettingsBackend backend;
    TSettingsStore store(backend);
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             store.ReadInteger(SettingsKey::Global, SettingsKey::Master, 65));
    store.Open();
    store.Close();
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             store.WriteBool(SettingsKey::Global, SettingsKey::Multi, true));
    // The log must hold only the opening and the closing. Both refused calls were therefore
    // stopped in the store before they reached the backend.
    QCOMPARE(backend.Log, (QStringList{"open", "close"}));
}

void TstSettingsStore::batchReplacesTheFileOnceAndKeepsUnknownValues() {
    TSettingsFolder folder;
    const QByteArray planted = "[Global]\nForeign=kept\nIn=Old\n\n[Other]\nX=1\n";
    folder.Plant(planted);
    // Compares the raw bytes of the file and not single sections, so any change made before the
    // commit is noticed. A file that cannot be opened gives an empty array, which differs from the
    // planted text.
    const auto onDisk = [&] {
        QFile file(folder.FilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    TQSettingsBackend backend;
    TSettingsStore store(backend);
    store.Open();
    store.BeginBatch();
    store.WriteString(SettingsKey::Global, SettingsKey::In, QStringLiteral("Keyboard"));
    store.WriteInteger(SettingsKey::Global, SettingsKey::Master, 90);
    TBuffer block{};
    // One byte other than zero lets the comparison at the end tell this block from an empty one.
    block[0] = 7;
    store.WriteBlock(QStringLiteral("Part00"), block);
    QCOMPARE(onDisk(), planted);
    // What the batch holds is what the store reads meanwhile.
    QCOMPARE(store.ReadInteger(SettingsKey::Global, SettingsKey::Master, 65), 90);
    store.CommitBatch();
    store.Close();

    QCOMPARE(folder.SectionLines(QStringLiteral("Global")),
             (QStringList{"Foreign=kept", "In=Keyboard", "Master=90"}));
    QCOMPARE(folder.SectionLines(QStringLiteral("Other")), QStringList{"X=1"});
    // Reads the block back through QSettings itself, past the store, after the store has been
    // closed.
    QSettings stored(folder.FilePath(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Part00")).toByteArray(), ToBytes(block, block.size()));
}

void TstSettingsStore::batchClosedBeforeItsCommitStoresNothing() {
    TSettingsFolder folder;
    const QByteArray planted = "[Global]\nIn=Old\n";
    folder.Plant(planted);
    {
        // The inner scope destroys the store and the backend before the file is looked at, so
        // neither Close() nor a destructor may store the batch.
        TQSettingsBackend backend;
        TSettingsStore store(backend);
        store.Open();
        store.BeginBatch();
        store.WriteString(SettingsKey::Global, SettingsKey::In, QStringLiteral("Keyboard"));
        store.Close();
    }
    QCOMPARE(folder.SectionLines(QStringLiteral("Global")), QStringList{"In=Old"});
}

void TstSettingsStore::failedCommitNamesTheFileAndTheReason() {
    // The settings folder would have to be created below a regular file.
    TSettingsFolder folder(QStringLiteral("/blocker/config"));
    QFile blocker(folder.Path() + QStringLiteral("/blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Built by hand because FilePath() does not include the "/blocker/config" part that the store
    // really uses.
    const QString file = folder.Path() + QStringLiteral("/blocker/config/Zorvek/Pultrion.conf");

    TQSettingsBackend backend;
    TSettingsStore store(backend);
    store.Open();
    store.BeginBatch();
    store.WriteString(SettingsKey::Global, SettingsKey::In, QStringLiteral("Keyboard"));
    try {
        store.CommitBatch();
        QFAIL("the commit was reported as done");
    } catch (const ESettingsWriteError &error) {
        const QString message = QString::fromUtf8(error.what());
        const QString named = QStringLiteral("Could not write \"%1\": ").arg(file);
        QVERIFY2(message.startsWith(named), qPrintable(message));
        // The message has to go on after the colon, so a reason must follow the file name. Its
        // wording is left open, as it may differ between systems.
        QVERIFY2(message.size() > named.size(), qPrintable(message));
    }
}

void TstSettingsStore::staleLockFilesAreRemoved_data() {
    QTest::addColumn<QString>("lockFile");
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("empty lock") << QStringLiteral(".lock") << QByteArray();
    QTest::newRow("empty removal lock") << QStringLiteral(".lock.rmlock") << QByteArray();
    // QLockFile keeps the process id, the application name and the host name on one line each. The
    // id is just below the largest 32-bit integer, 2147483647, so that no running process is
    // likely to have it.
    QTest::newRow("lock of a process that is gone")
        << QStringLiteral(".lock") << QByteArray("2147483646\npultrion\nnowhere\n");
}

void TstSettingsStore::staleLockFilesAreRemoved() {
    QFETCH(QString, lockFile);
    QFETCH(QByteArray, contents);

    // A killed program left it; the next write must go through without waiting on it.
    TSettingsFolder folder;
    folder.Plant("[Global]\nIn=Old\n");
    QFile lock(folder.FilePath() + lockFile);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(contents);
    lock.close();

    // First part: the removal is called directly, with the lock as the row describes it.
    SettingsFile::RemoveStaleLocks(folder.FilePath());
    QVERIFY(!lock.exists());

    // Second part: opening for writing creates the file again, now empty in every row. This time
    // nobody calls the removal, so the write through the store has to get past the lock and leave
    // none behind.
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    TQSettingsBackend backend;
    TSettingsStore store(backend);
    store.Open();
    store.WriteString(SettingsKey::Global, SettingsKey::In, QStringLiteral("Keyboard"));
    QCOMPARE(folder.SectionLines(QStringLiteral("Global")), QStringList{"In=Keyboard"});
    QVERIFY(!lock.exists());
}

// A writer killed while it stored leaves its new file behind under a name of QSaveFile's
// pattern; the next store takes away those of this store and nothing else.
void TstSettingsStore::temporaryFilesOfAKilledWriterAreRemovedAtTheNextStore() {
    TSettingsFolder folder;
    folder.Plant("[Global]\nIn=Old\n");
    const QDir zorvek(QFileInfo(folder.FilePath()).absolutePath());
    // The pattern is the store's file name, a dot and exactly six letters or digits. The names in
    // the next list each miss it in one way: five or seven characters, a hyphen, no dot, another
    // file or an ending of three letters.
    const QStringList left{"Pultrion.conf.AbC123", "Pultrion.conf.zzzzzz", "Pultrion.conf.000000"};
    const QStringList others{"Pultrion.conf.AbC12",  "Pultrion.conf.AbC1234",
                             "Pultrion.conf.Ab-123", "Pultrion.confXAbC123",
                             "Other.conf.AbC123",    "Pultrion.conf.bak"};
    for (const QString &name : left + others) {
        QFile file(zorvek.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Global]\nIn=Half");
    }
    // A folder and a link of the pattern are no temporary files of a writer's.
    QVERIFY(zorvek.mkdir(QStringLiteral("Pultrion.conf.Dir123")));
    // The link points to a file that exists, so following it would find a regular file. The link
    // itself must be recognised and kept.
    QVERIFY(QFile::link(zorvek.filePath(QStringLiteral("Other.conf.AbC123")),
                        zorvek.filePath(QStringLiteral("Pultrion.conf.Lnk123"))));

    TQSettingsBackend backend;
    TSettingsStore store(backend);
    store.Open();
    store.WriteString(SettingsKey::Global, SettingsKey::In, QStringLiteral("Keyboard"));
    QCOMPARE(folder.SectionLines(QStringLiteral("Global")), QStringList{"In=Keyboard"});

    QStringList expected =
        others + QStringList{"Pultrion.conf", "Pultrion.conf.Dir123", "Pultrion.conf.Lnk123"};
    expected.sort();
    // The complete listing is compared, so it shows that the leftovers are gone, that nothing else
    // was taken and that the write left no lock or temporary file of its own.
    QCOMPARE(zorvek.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name),
             expected);
}

// While another program holds the store's lock it may be writing its new file right now.
void TstSettingsStore::temporaryFilesStayWhileAWriterHoldsTheLock() {
    TSettingsFolder folder;
    folder.Plant("[Global]\nIn=Old\n");
    const QString temporary = folder.FilePath() + QStringLiteral(".AbC123");
    QFile file(temporary);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QLockFile held(folder.FilePath() + QStringLiteral(".lock"));
    QVERIFY(held.tryLock(0));
    // The result tells whether the cleaning could be done: false while the lock is held, with the
    // file untouched. After the unlock the same call returns true and removes the file, so only
    // the lock makes the difference.
    QVERIFY(!SettingsFile::RemoveStaleTemporaryFiles(folder.FilePath()));
    QVERIFY(QFile::exists(temporary));
    held.unlock();
    QVERIFY(SettingsFile::RemoveStaleTemporaryFiles(folder.FilePath()));
    QVERIFY(!QFile::exists(temporary));
}

void TstSettingsStore::lockOfALiveHolderStays() {
    TSettingsFolder folder;
    folder.Plant("[Global]\nIn=Old\n");
    // The holder is this very test process, which is alive, so the lock is not stale. Declared
    // after the folder, it is released before the folder is deleted.
    QLockFile held(folder.FilePath() + QStringLiteral(".lock"));
    QVERIFY(held.tryLock(0));
    SettingsFile::RemoveStaleLocks(folder.FilePath());
    QVERIFY(QFile::exists(folder.FilePath() + QStringLiteral(".lock")));
}

int main(int argc, char **argv) {
    // The harness's result becomes the exit code of the program.
    return Harness::RunTests<TstSettingsStore>(argc, argv);
}

#include "tst_settings_store.moc"
