/*
 * Builds one set-up whose values can be told apart, then sends it through SetupFile and back, both
 * intact and damaged. The intact path goes from PlantedSetup through Write or Encode to a file or
 * JSON document that is read and compared. The damaged path starts from the same encoded document:
 * Edited changes its parsed JSON and Inserted changes its raw text, so each broken case differs
 * from a valid file only by its planted fault. Failures arrive as ESetupFileError, whose message
 * has to name the file and the reason. Files live in a temporary folder made by each test.
 */
#include "harness/DefaultParts.h"
#include "harness/OpenedSetup.h"
#include "harness/TestMain.h"
#include "module/SetupFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

namespace {

// Every slot differs from its neighbours, with signed values at both ends of their ranges
// and distinct entries in both drum kits.
TSetup PlantedSetup() {
    // The tests below repeat some of these numbers as literals, so a change to a formula here also
    // changes what they must expect. Slot 3 is the one looked at in detail.
    TSetup setup;
    TPartSlotTable defaults;
    // A fresh part is made for each slot, so no value set for one slot can carry over into the
    // next.
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot) {
        TSgPart part;
        defaults.Default(slot);
        // A part's index and block are those of its place.
        part.Set(PartField::Index, slot);
        part.Set(PartField::Block, defaults.Slot(slot).Get(PartField::Block));
        part.Set(PartField::Muted, slot % 2);
        // Channels run downwards from 15: slot 0 has 15, slot 3 has 12, slot 15 has 0, and slot 16
        // starts again at 15.
        part.Set(PartField::Channel, 15 - slot % 16);
        part.Set(PartField::Program, 127 - slot);
        part.Set(PartField::Bank, 1);
        part.Set(PartField::Level, 127);
        part.Set(PartField::ReverbSend, slot);
        // The remainder keeps the mode within 0..2, the range the reader accepts.
        part.Set(PartField::DrumMode, slot % 3);
        part.Set(PartField::Shape, -50);
        part.Set(PartField::Tone, 50);
        part.Set(PartField::Special, -1);
        part.Set(PartField::PortaTime, 127);
        part.Set(PartField::PortaSwitch, 64);
        // The two fields move in opposite directions from the ends of -50..50. Slot 3 has a
        // cut-off of -47 and a resonance of 47, so fields swapped on the way through the file
        // would show.
        part.Set(PartField::CutOff, -50 + slot);
        part.Set(PartField::Resonance, 50 - slot);
        part.Set(PartField::PitchSens, 24);
        part.Set(PartField::Fine, -37);
        part.Set(PartField::Coarse, -24);
        part.Set(PartField::Attack, 24);
        part.Set(PartField::Decay, -2);
        part.Set(PartField::Release, 3);
        part.Set(PartField::Rate, -4);
        part.Set(PartField::Depth, 5);
        part.Set(PartField::Delay, -6);
        part.Set(PartField::DrumNote, 95 - slot);
        // The remainder lies in 0..100, so subtracting 50 always gives a value within -50..50. The
        // multipliers make neighbouring notes, fields, kits and slots differ, which exposes an
        // entry that is stored in another's place.
        for (int kit = 1; kit <= 2; ++kit)
            for (int note = 27; note <= 95; ++note)
                for (int field = 0; field < 4; ++field)
                    part.SetDrum(kit, note, static_cast<TDrumField>(field),
                                 (note * 7 + field * 13 + kit * 29 + slot) % 101 - 50);
        // The table of set-up parts holds raw part data, so the finished block is copied out
        // before the part goes out of scope.
        setup.Parts[slot] = part.Data();
    }
    // Type, volume and active part are at the top of their accepted ranges, so a limit that is one
    // too low makes the round trip fail.
    setup.MultiMode = true;
    setup.ReverbType = 29;
    setup.ReverbOn = true;
    setup.MasterVolume = 127;
    setup.ActivePart = 15;
    return setup;
}

using TEdit = std::function<void(QJsonObject &)>;

// Changes the named member of part slot's record, or of its drum entry when kit is given.
TEdit SetPartValue(int slot, const QString &name, const QJsonValue &value, int kit = 0,
                   int entry = 0) {
    // The arguments are captured by copy because the edit runs later, inside Edited, when the
    // arguments of this call may be gone.
    return [=](QJsonObject &root) {
        // The JSON getters return copies. Changing a part therefore takes three steps: take it
        // out, change it, and put it back at each level up to the root.
        QJsonArray parts = root.value("Parts").toArray();
        QJsonObject part = parts.at(slot).toObject();
        if (kit == 0) {
            // An undefined value stands for taking the member out, which is how a missing field is
            // produced.
            if (value.isUndefined())
                part.remove(name);
            else
                part.insert(name, value);
        } else {
            // The entry is a position in the list, not a note number. The lists start at note 27,
            // so entry 0 is note 27 and entry 68 is note 95.
            const QString kitName = QStringLiteral("DrumKit%1").arg(kit);
            QJsonArray entries = part.value(kitName).toArray();
            QJsonObject entryObject = entries.at(entry).toObject();
            entryObject.insert(name, value);
            entries.replace(entry, entryObject);
            part.insert(kitName, entries);
        }
        // Without these two writes the change would stay in the local copies and the document
        // would remain valid.
        parts.replace(slot, part);
        root.insert("Parts", parts);
    };
}

// Inserting under a name that exists replaces its value, and under a new one adds it. This serves
// both for spoiling Version and for adding a Name that the planted set-up lacks.
TEdit SetGlobal(const QString &name, const QJsonValue &value) {
    return [=](QJsonObject &root) { root.insert(name, value); };
}

// The valid document with text put in before the occurrence-th (from 1) appearance of before.
QByteArray Inserted(const QByteArray &text, const QByteArray &before, int occurrence) {
    // The text is edited directly because a QJsonObject holds one value for a name, so a member
    // given twice cannot be made through Edited.
    QByteArray document = SetupFile::Encode(PlantedSetup());
    qsizetype at = -1;
    // Each search starts one byte after the last hit, and the first starts at 0 because of the
    // initial -1. The marker must occur at least as often as asked, since a failed search leaves
    // no valid position to insert at.
    for (int found = 0; found < occurrence; ++found)
        at = document.indexOf(before, at + 1);
    return document.insert(at, text);
}

// The edit runs on a parsed copy that is then written out again, so the result is well-formed JSON
// whatever the edit did. Only the contents can be at fault.
QByteArray Edited(const TEdit &edit) {
    QJsonObject root = QJsonDocument::fromJson(SetupFile::Encode(PlantedSetup())).object();
    edit(root);
    return QJsonDocument(root).toJson();
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table of rows for the test of the same name, which then runs once for each row.
class TstSetupFile : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsEveryByte();
    void nameIsKeptWithTheSetup_data();
    void nameIsKeptWithTheSetup();
    void fileNamesEveryFieldWithSignedNumbers();
    void brokenFileGivesItsError_data();
    void brokenFileGivesItsError();
    void unreadableFileNamesIt();
    void onlyRegularFilesOfBoundedSizeAreRead_data();
    void onlyRegularFilesOfBoundedSizeAreRead();
    void aLinkToASetupFileIsRead();
    void failedSaveNamesTheFile();
};

// Saves and opens three set-ups in turn under one path, so the second and third also show that an
// existing file is replaced.
void TstSetupFile::roundTripKeepsEveryByte() {
    QTemporaryDir dir;
    const QString path = dir.filePath("song.pultrion");
    const TSetup saved = PlantedSetup();
    SetupFile::Write(path, saved);
    const Harness::TOpenedSetup read = Harness::OpenSetupFile(path);
    QVERIFY2(read.Setup, qPrintable(read.Error));
    const TSetup &opened = *read.Setup;
    // Parts are compared as raw bytes, so a difference in a field that no test mentions by name is
    // found as well.
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        QCOMPARE(Harness::BlockBytes(opened.Parts[slot]), Harness::BlockBytes(saved.Parts[slot]));
    QCOMPARE(opened.MultiMode, true);
    QCOMPARE(opened.ReverbType, 29);
    QCOMPARE(opened.ReverbOn, true);
    QCOMPARE(opened.MasterVolume, 127);
    QCOMPARE(opened.ActivePart, 15);

    // The second pass turns both switches off and puts the numbers at 0. A reader that ignored the
    // file and gave fixed values could not satisfy both passes.
    TSetup other = saved;
    other.MultiMode = false;
    other.ReverbOn = false;
    other.ReverbType = 0;
    other.MasterVolume = 0;
    other.ActivePart = 0;
    SetupFile::Write(path, other);
    const Harness::TOpenedSetup reread = Harness::OpenSetupFile(path);
    QVERIFY2(reread.Setup, qPrintable(reread.Error));
    QVERIFY(*reread.Setup == other);

    // Having no reverb type is a state of its own, stored as -1 and distinct from type 0. It has
    // to survive the file too.
    other.ReverbType = TSetup::NoReverbType;
    SetupFile::Write(path, other);
    const Harness::TOpenedSetup withoutReverbType = Harness::OpenSetupFile(path);
    QVERIFY2(withoutReverbType.Setup, qPrintable(withoutReverbType.Error));
    QCOMPARE(withoutReverbType.Setup->ReverbType, -1);
}

void TstSetupFile::nameIsKeptWithTheSetup_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    QTest::newRow("none") << QString() << QString();
    QTest::newRow("plain") << "Song 1"
                           << "Song 1";
    QTest::newRow("not Latin") << QString::fromUtf8("Ballade für Élodie — 2")
                               << QString::fromUtf8("Ballade für Élodie — 2");
    // The name comes back without its outer spaces, so what is read may differ from what was given
    // to Write. That is why the table has two columns.
    QTest::newRow("spaces around") << "  Encore "
                                   << "Encore";
    // This character lies above U+FFFF and takes two QChar units in a QString, so it also shows
    // that such a pair is neither split nor refused.
    QTest::newRow("beyond the first plane")
        << QString::fromUtf8("Encore \U0001F3B9") << QString::fromUtf8("Encore \U0001F3B9");
}

void TstSetupFile::nameIsKeptWithTheSetup() {
    QFETCH(QString, written);
    QFETCH(QString, read);
    QTemporaryDir dir;
    const QString path = dir.filePath("song.pultrion");
    // The name travels beside the set-up and is not part of TSetup. ReadContents gives both back,
    // so the set-up can be compared whole with the planted one.
    SetupFile::Write(path, PlantedSetup(), written);
    const SetupFile::TContents contents = SetupFile::ReadContents(path);
    QCOMPARE(contents.Name, read);
    QVERIFY(contents.Setup == PlantedSetup());
    // A file without a name has no member for it, as files written before names existed.
    const QJsonObject root =
        QJsonDocument::fromJson(SetupFile::Encode(PlantedSetup(), written)).object();
    QCOMPARE(root.contains("Name"), !written.isEmpty());
}

// Looks at the document itself, not at what the reader makes of it. A change made alike to writer
// and reader would pass the round trip but fail here, because files already saved would no longer
// fit.
void TstSetupFile::fileNamesEveryFieldWithSignedNumbers() {
    const QJsonObject root = QJsonDocument::fromJson(SetupFile::Encode(PlantedSetup())).object();
    QCOMPARE(root.value("Format").toString(), QStringLiteral("pultrion-setup"));
    QCOMPARE(root.value("Version").toInt(), 1);
    const QJsonObject part = root.value("Parts").toArray().at(3).toObject();
    QCOMPARE(part.value("Shape").toInt(), -50);
    // Slot 3 gives -50 + 3 = -47 for the cut-off, 15 - 3 = 12 for the channel and 95 - 3 = 92 for
    // the drum note. Negative values appear as such, not as unsigned bytes.
    QCOMPARE(part.value("CutOff").toInt(), -47);
    QCOMPARE(part.value("Coarse").toInt(), -24);
    QCOMPARE(part.value("Channel").toInt(), 12);
    QCOMPARE(part.value("DrumNote").toInt(), 92);
    const QJsonObject entry = part.value("DrumKit2").toArray().at(0).toObject();
    // (27 * 7 + 13 + 2 * 29 + 3) % 101 - 50 for the volume of note 27 in kit 2.
    QCOMPARE(entry.value("Volume").toInt(), 11);
    // Notes 27 to 95 inclusive make 95 - 27 + 1 = 69 entries.
    QCOMPARE(part.value("DrumKit1").toArray().size(), 69);
}

// Each row pairs a document with a piece of the message it must cause. In the messages a slot from
// 0 to 15 is called P and its number plus one, so Parts[9] is P 10, while slot 16 is the single
// part.
void TstSetupFile::brokenFileGivesItsError_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("error");

    const QByteArray valid = SetupFile::Encode(PlantedSetup());
    QTest::newRow("not JSON") << QByteArray("Part00=1,2,3\n") << "it is not readable JSON";
    QTest::newRow("truncated") << valid.left(valid.size() / 2) << "it is not readable JSON";
    QTest::newRow("empty") << QByteArray() << "it is not readable JSON";
    // This is sound JSON, so it passes the parser and has to be refused for its shape.
    QTest::newRow("a list, not a set-up") << QByteArray("[1, 2]") << "it is not a set-up file";
    QTest::newRow("wrong format name")
        << Edited(SetGlobal("Format", "other-setup")) << "it is not a set-up file";
    QTest::newRow("newer version")
        << Edited(SetGlobal("Version", 2)) << "written in version 2 of the format";
    // A number written as text is not converted, here or in a part's fields.
    QTest::newRow("version not a number")
        << Edited(SetGlobal("Version", "1")) << "Version is not a whole number";
    // Dropping the last of the 17 parts leaves the others in their places, so the message can name
    // exactly the missing position.
    QTest::newRow("missing part") << Edited([](QJsonObject &root) {
        QJsonArray parts = root.value("Parts").toArray();
        parts.removeLast();
        root.insert("Parts", parts);
    }) << "Parts[16] is missing";
    QTest::newRow("part not an object") << Edited([](QJsonObject &root) {
        QJsonArray parts = root.value("Parts").toArray();
        parts.replace(4, 7);
        root.insert("Parts", parts);
    }) << "P 5: Parts[4] is not an object";
    QTest::newRow("missing field") << Edited(SetPartValue(5, "Tone", QJsonValue::Undefined))
                                   << "P 6: Parts[5].Tone is missing";
    QTest::newRow("offset above its range")
        << Edited(SetPartValue(3, "CutOff", 51)) << "P 4: Parts[3].CutOff is 51, outside -50..50";
    QTest::newRow("coarse below its range")
        << Edited(SetPartValue(0, "Coarse", -25)) << "P 1: Parts[0].Coarse is -25, outside -24..24";
    // The file keeps channels from 0, so 16 is one past the end although a user counts channels
    // from 1 to 16.
    QTest::newRow("channel as held, not as shown")
        << Edited(SetPartValue(16, "Channel", 16))
        << "single part: Parts[16].Channel is 16, outside 0..15";
    QTest::newRow("program as held") << Edited(SetPartValue(1, "Program", 128))
                                     << "P 2: Parts[1].Program is 128, outside 0..127";
    QTest::newRow("block") << Edited(SetPartValue(2, "Block", 17))
                           << "P 3: Parts[2].Block is 17, outside 0..16";
    QTest::newRow("index") << Edited(SetPartValue(2, "Index", -1))
                           << "P 3: Parts[2].Index is -1, outside 0..16";
    QTest::newRow("drum mode") << Edited(SetPartValue(9, "DrumMode", 3))
                               << "P 10: Parts[9].DrumMode is 3, outside 0..2";
    QTest::newRow("drum note") << Edited(SetPartValue(9, "DrumNote", 26))
                               << "P 10: Parts[9].DrumNote is 26, outside 27..95";
    QTest::newRow("drum entry of kit 2")
        << Edited(SetPartValue(9, "Pan", -51, 2, 68))
        << "P 10: Parts[9].DrumKit2[68].Pan is -51, outside -50..50";
    QTest::newRow("byte too large for the field")
        << Edited(SetPartValue(6, "Level", 300)) << "P 7: Parts[6].Level is 300, outside 0..127";
    QTest::newRow("field of the wrong type")
        << Edited(SetPartValue(2, "Level", "100")) << "P 3: Parts[2].Level is not a whole number";
    QTest::newRow("fraction") << Edited(SetPartValue(2, "Level", 1.5))
                              << "P 3: Parts[2].Level is not a whole number";
    QTest::newRow("kit not a list")
        << Edited(SetPartValue(0, "DrumKit1", 0)) << "P 1: Parts[0].DrumKit1 is not a list";
    QTest::newRow("switch not true or false")
        << Edited(SetGlobal("MultiMode", 1)) << "MultiMode is not true or false";
    QTest::newRow("reverb type") << Edited(SetGlobal("ReverbType", 30))
                                 << "ReverbType is 30, outside -1..29";
    QTest::newRow("reverb type below none")
        << Edited(SetGlobal("ReverbType", -2)) << "ReverbType is -2, outside -1..29";
    QTest::newRow("master volume")
        << Edited(SetGlobal("MasterVolume", 128)) << "MasterVolume is 128, outside 0..127";
    QTest::newRow("active part is a multi part")
        << Edited(SetGlobal("ActivePart", 16)) << "ActivePart is 16, outside 0..15";
    QTest::newRow("index of another place")
        << Edited(SetPartValue(12, "Index", 3))
        << "Parts[12].Index is 3, and the part in this place has 12";
    // The tenth part lives in block 0.
    QTest::newRow("block of another place")
        << Edited(SetPartValue(12, "Block", 0))
        << "Parts[12].Block is 0, and the part in this place has 12";
    // The value 0 is within 0..16 and would pass a range check alone. It is refused because slot 0
    // belongs to block 1.
    QTest::newRow("block of the drum part elsewhere")
        << Edited(SetPartValue(0, "Block", 0))
        << "Parts[0].Block is 0, and the part in this place has 1";
    // Either copy may be the valid one: neither order is taken.
    QTest::newRow("module-wide value twice, the valid one last")
        << Inserted("\"MasterVolume\": 300,\n", "\"MasterVolume\"", 1)
        << "MasterVolume is given twice";
    // MultiMode comes after MasterVolume in the document, so text put in front of it makes the
    // second copy the bad one.
    QTest::newRow("module-wide value twice, the valid one first")
        << Inserted("\"MasterVolume\": 300,\n", "\"MultiMode\"", 1)
        << "MasterVolume is given twice";
    // The fourth appearance of the marker is in the fourth part, which is Parts[3].
    QTest::newRow("part field twice")
        << Inserted("\"Tone\": 0,\n", "\"Muted\"", 4) << "Parts[3].Tone is given twice";
    QTest::newRow("part field twice, one name escaped")
        << Inserted("\"\\u0054one\": 0,\n", "\"Muted\"", 4) << "Parts[3].Tone is given twice";
    // The three leading bytes are the UTF-8 byte order mark. They must not keep the search for
    // repeated names from working.
    QTest::newRow("module-wide value twice after a byte order mark")
        << "\xEF\xBB\xBF" + Inserted("\"MasterVolume\": 300,\n", "\"MultiMode\"", 1)
        << "MasterVolume is given twice";
    // The second appearance of the marker is in the second entry of the first kit, so the message
    // must carry the position in the list as well as the part.
    QTest::newRow("drum entry field twice")
        << Inserted("\"Pan\": 0,\n", "\"Pitch\"", 2) << "Parts[0].DrumKit1[1].Pan is given twice";
    QTest::newRow("name not text") << Edited(SetGlobal("Name", 5)) << "Name is not text";
    QTest::newRow("name over two lines")
        << Edited(SetGlobal("Name", "Song\n1")) << "Name holds a character that cannot be shown";
    // One character over the limit of 100, so the boundary itself is tested.
    QTest::newRow("name too long") << Edited(SetGlobal("Name", QString(101, QLatin1Char('x'))))
                                   << "Name is longer than 100 characters";
    // The planted document has no name, so both copies are put in here.
    QTest::newRow("name twice") << Inserted("\"Name\": \"A\",\n\"Name\": \"B\",\n", "\"MultiMode\"",
                                            1)
                                << "Name is given twice";
    // With two parts at fault, the message must be about the one that comes first in the document,
    // Parts[1], and not Parts[4].
    QTest::newRow("first fault of two") << Edited([](QJsonObject &root) {
        SetPartValue(1, "Level", 200)(root);
        SetPartValue(4, "Shape", 99)(root);
    }) << "P 2: Parts[1].Level is 200";
}

// The bytes are written with a plain QFile, because SetupFile::Write takes a set-up and could not
// produce these documents.
void TstSetupFile::brokenFileGivesItsError() {
    QFETCH(QByteArray, document);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.pultrion");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(document);
    file.close();
    try {
        // Reaching the line after this call means that the broken document was accepted, which
        // fails the row.
        SetupFile::Read(path);
        QFAIL("the broken file was read");
    } catch (const ESetupFileError &failure) {
        const QString text = QString::fromStdString(failure.what());
        // The start is compared with the full path, while the reason is only searched for. The
        // rows can therefore give just the part of it that matters.
        QVERIFY2(text.startsWith(QStringLiteral("Cannot open the set-up \"%1\": ").arg(path)),
                 qPrintable(text));
        QVERIFY2(text.contains(error), qPrintable(text));
    }
}

// Only the path is looked for in the message, so the wording of the reason is free to change.
void TstSetupFile::unreadableFileNamesIt() {
    QTemporaryDir dir;
    const QString path = dir.filePath("absent.pultrion");
    try {
        SetupFile::Read(path);
        QFAIL("a file that does not exist was read");
    } catch (const ESetupFileError &failure) {
        QVERIFY(QString::fromStdString(failure.what()).contains(path));
    }
}

void TstSetupFile::onlyRegularFilesOfBoundedSizeAreRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    // Without a writer, a blocking open of a FIFO would wait for ever.
    QTest::newRow("FIFO") << "fifo"
                          << "it is not a regular file";
    QTest::newRow("endless device") << "/dev/zero"
                                    << "it is not a regular file";
    QTest::newRow("folder") << "folder"
                            << "it is not a regular file";
    QTest::newRow("one byte over 16 MB") << "oversized"
                                         << "it is larger than 16 MB";
}

// Each is refused before anything is read: the test would hang on the FIFO, and read an
// endless device until memory ran out.
void TstSetupFile::onlyRegularFilesOfBoundedSizeAreRead() {
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir dir;
    // A kind starting with a slash is already a path on the system and is used as it stands. The
    // others become names inside the temporary folder and are created below.
    QString path = kind.startsWith(QLatin1Char('/')) ? kind : dir.filePath(kind);
    if (kind == QLatin1String("fifo")) {
        // The path is converted to the file system's encoding because mkfifo is a C call. The mode
        // lets the owner read and write, so permissions are not what stops the reading.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(kind));
    } else if (kind == QLatin1String("oversized")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sparse: it takes no room on the disk.
        QVERIFY(file.resize(16 * 1024 * 1024 + 1));
    }
    try {
        SetupFile::Read(path);
        QFAIL("the file was read");
    } catch (const ESetupFileError &failure) {
        // The whole message is compared here, including the closing full stop. Giving both
        // arguments in one call to arg keeps a percent sign in the path from being taken for a
        // place marker.
        QCOMPARE(QString::fromStdString(failure.what()),
                 QStringLiteral("Cannot open the set-up \"%1\": %2.").arg(path, error));
    }
}

// The rule about regular files applies to what a link leads to. A check of the link itself would
// refuse this file.
void TstSetupFile::aLinkToASetupFileIsRead() {
    QTemporaryDir dir;
    const QString path = dir.filePath("song.pultrion");
    SetupFile::Write(path, PlantedSetup());
    const QString link = dir.filePath("link.pultrion");
    QVERIFY(QFile::link(path, link));
    const Harness::TOpenedSetup opened = Harness::OpenSetupFile(link);
    QVERIFY2(opened.Setup, qPrintable(opened.Error));
    QVERIFY(*opened.Setup == PlantedSetup());
}

// The folder is absent, so the save cannot create its file. Write must report that by throwing
// instead of returning as if the set-up had been stored.
void TstSetupFile::failedSaveNamesTheFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("no such folder/song.pultrion");
    try {
        SetupFile::Write(path, PlantedSetup());
        QFAIL("a file was saved into a folder that does not exist");
    } catch (const ESetupFileError &failure) {
        QVERIFY(QString::fromStdString(failure.what())
                    .startsWith(QStringLiteral("Cannot save the set-up \"%1\"").arg(path)));
    }
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstSetupFile>(argc, argv);
}

#include "tst_setup_file.moc"
