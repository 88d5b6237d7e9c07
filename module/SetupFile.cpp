/*
 * Converts a whole set-up, or a single part, between its blocks in memory and JSON, and loads and
 * saves set-up files. Two tables pair the JSON names with part and drum fields; EncodePart and
 * TSetupReader::ReadPart both loop over them, which keeps writing and reading in step. Decoding
 * goes through a TSetupReader: ReadRoot makes the checks that both formats share, then typed
 * helpers fetch each value and throw ESetupFileError at the first fault. A caller therefore gets a
 * complete result or an exception.
 */
#include "module/SetupFile.h"

#include "module/Catalogue.h"
#include "module/JsonDuplicateKeys.h"
#include "module/PartFile.h"
#include "platform/WholeFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>
#include <utility>
#include <variant>

namespace {

// The keys of the file, each with the field or value that it holds.
struct TPartFieldKey {
    const char *Key;
    TPartField Field;
};

// Kept apart from TPartFieldKey because a drum field is reached through GetDrum and SetDrum, which
// need a kit and a note as well.
struct TDrumFieldKey {
    const char *Key;
    TDrumField Field;
};

constexpr int LastSlot = TPartSlotTable::SlotCount - 1;
constexpr int LastMultiPart = TPartSlotTable::PartCount - 1;
// Both end notes count, hence the 1: notes 10 to 12 would make three entries.
constexpr int DrumNoteCount = TSgPart::LastDrumNote - TSgPart::FirstDrumNote + 1;

// The part record's fields in block order.
constexpr std::array<TPartFieldKey, 26> PartFieldKeys{{
    {"Index", PartField::Index},         {"Block", PartField::Block},
    {"Muted", PartField::Muted},         {"Channel", PartField::Channel},
    {"Program", PartField::Program},     {"Bank", PartField::Bank},
    {"Level", PartField::Level},         {"ReverbSend", PartField::ReverbSend},
    {"DrumMode", PartField::DrumMode},   {"Shape", PartField::Shape},
    {"Tone", PartField::Tone},           {"Special", PartField::Special},
    {"PortaTime", PartField::PortaTime}, {"PortaSwitch", PartField::PortaSwitch},
    {"CutOff", PartField::CutOff},       {"Resonance", PartField::Resonance},
    {"PitchSens", PartField::PitchSens}, {"Fine", PartField::Fine},
    {"Coarse", PartField::Coarse},       {"Attack", PartField::Attack},
    {"Decay", PartField::Decay},         {"Release", PartField::Release},
    {"Rate", PartField::Rate},           {"Depth", PartField::Depth},
    {"Delay", PartField::Delay},         {"DrumNote", PartField::DrumNote},
}};

// A new drum field needs its row here. If DrumEntrySize grew without one, the last row would be
// filled with zeros and have a null key.
constexpr std::array<TDrumFieldKey, TSgPart::DrumEntrySize> DrumFieldKeys{{
    {"Pitch", TDrumField::Pitch},
    {"Volume", TDrumField::Volume},
    {"Pan", TDrumField::Pan},
    {"ReverbSend", TDrumField::ReverbSend},
}};

// Kits are numbered from 1, so kit 1 has its key at index 0.
const std::array<const char *, TSgPart::DrumKitCount> DrumKitKeys{"DrumKit1", "DrumKit2"};

namespace Key {
const QString Format = QStringLiteral("Format");
const QString Version = QStringLiteral("Version");
const QString MultiMode = QStringLiteral("MultiMode");
const QString ReverbType = QStringLiteral("ReverbType");
const QString ReverbOn = QStringLiteral("ReverbOn");
const QString MasterVolume = QStringLiteral("MasterVolume");
const QString ActivePart = QStringLiteral("ActivePart");
const QString Parts = QStringLiteral("Parts");
const QString Part = QStringLiteral("Part");
const QString Name = QStringLiteral("Name");
} // namespace Key

// The values that a file may give a part field: an index or a block names one of the slots;
// every other field has the catalogue's range.
TValueRange FileRangeOf(TPartField field) {
    // This is only the outer bound. In a set-up file CheckPlace then holds both fields to the
    // values of their own slot; a part file has no place in a list, so there any slot number
    // passes.
    if (field == PartField::Index || field == PartField::Block)
        return {0, LastSlot, 0};
    return TParameterCatalogue::RangeOf(field);
}

// The block is copied into a TSgPart so that its fields can be read by name through Get and
// GetDrum. QJsonObject sorts its members by key, so the order of the table does not show in the
// file.
QJsonObject EncodePart(const TSgPart::TBlock &block) {
    TSgPart part;
    part.Data() = block;
    QJsonObject object;
    for (const TPartFieldKey &field : PartFieldKeys)
        object.insert(QLatin1String(field.Key), part.Get(field.Field));
    for (int kit = 1; kit <= TSgPart::DrumKitCount; ++kit) {
        QJsonArray entries;
        // An entry does not carry its note: its position stands for it, with entry 0 for
        // FirstDrumNote. The entries must go in without gaps and in rising order, since ReadPart
        // works the note out from the index.
        for (int note = TSgPart::FirstDrumNote; note <= TSgPart::LastDrumNote; ++note) {
            QJsonObject entry;
            for (const TDrumFieldKey &field : DrumFieldKeys)
                entry.insert(QLatin1String(field.Key), part.GetDrum(kit, note, field.Field));
            entries.append(entry);
        }
        object.insert(QLatin1String(DrumKitKeys[kit - 1]), entries);
    }
    return object;
}

// Reads the document, throwing at the first value that is missing, of the wrong type or out
// of its range.
class TSetupReader {
public:
    // subject names what the file holds in the error: "set-up" or "part".
    explicit TSetupReader(const QString &fileName,
                          const QString &subject = QStringLiteral("set-up"))
        : m_fileName(fileName), m_subject(subject) {}

    // The values are fetched in a fixed order, and that order decides which fault is reported when
    // a file has several. The contents are built in a local, so a throw halfway leaves nothing
    // half filled with the caller.
    SetupFile::TContents Read(const QByteArray &document) const {
        const QJsonObject root = ReadRoot(document, SetupFile::FormatName, SetupFile::Version,
                                          QStringLiteral("set-up file"));
        SetupFile::TContents contents;
        contents.Name = Name(root);
        TSetup &setup = contents.Setup;
        setup.MultiMode = Boolean(root, Key::MultiMode);
        // NoReverbType is what a window with no reverb type selected saves.
        setup.ReverbType = Integer(root, Key::ReverbType, Key::ReverbType, TSetup::NoReverbType,
                                   TParameterCatalogue::RangeOf(TModuleValue::ReverbType).Maximum);
        setup.ReverbOn = Boolean(root, Key::ReverbOn);
        const TValueRange master = TParameterCatalogue::RangeOf(TModuleValue::MasterVolume);
        setup.MasterVolume =
            Integer(root, Key::MasterVolume, Key::MasterVolume, master.Minimum, master.Maximum);
        // Checked in single mode too, although ActivePart selects a slot only in multi mode.
        setup.ActivePart = Integer(root, Key::ActivePart, Key::ActivePart, 0, LastMultiPart);

        // Array accepts exactly SlotCount elements, so every parts.at(slot) below is within the
        // list.
        const QJsonArray parts = Array(root, Key::Parts, Key::Parts, TPartSlotTable::SlotCount);
        TPartSlotTable defaults;
        for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot) {
            const QString path = PartPath(slot);
            setup.Parts[slot] = ReadPart(parts.at(slot), path);
            // The slot has to be set to its defaults before CheckPlace takes the expected Index
            // and Block from it.
            defaults.Default(slot);
            CheckPlace(setup.Parts[slot], defaults.Slot(slot), path);
        }
        return contents;
    }

    // A part file: the part object of a set-up file under "Part", in a format of its own.
    TSgPart::TBlock ReadPartFile(const QByteArray &document) const {
        const QJsonObject root = ReadRoot(document, PartFile::FormatName, PartFile::Version,
                                          QStringLiteral("part file"));
        // A missing "Part" arrives as an undefined value, which Object reports as missing. The key
        // also starts the path in the errors, as in "Part.Level is missing". Index and Block come
        // back as the file gives them, so placing the part in a slot is up to the caller.
        return ReadPart(root.value(Key::Part), Key::Part);
    }

private:
    // The document's root object, once it is readable JSON of the format and a version that
    // this program reads.
    QJsonObject ReadRoot(const QByteArray &document, const char *formatName, int newestVersion,
                         const QString &fileKind) const {
        QJsonParseError parseError;
        const QJsonDocument json = QJsonDocument::fromJson(document, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            Fail(QStringLiteral("it is not readable JSON (%1 at byte %2)")
                     .arg(parseError.errorString())
                     .arg(parseError.offset));
        // A list at the top level is readable JSON too and gets this far; object() would turn it
        // into an empty object.
        if (!json.isObject())
            Fail(QStringLiteral("it is not a %1").arg(fileKind));
        // The JSON reader keeps one of two members of the same name: which one the file means
        // cannot be known.
        if (const std::optional<QString> twice = JsonDuplicateKeys::First(document))
            Fail(QStringLiteral("%1 is given twice").arg(*twice));
        const QJsonObject root = json.object();
        // A Format that is missing or is not text reads as an empty string and so fails the same
        // comparison.
        if (root.value(Key::Format).toString() != QLatin1String(formatName))
            Fail(QStringLiteral("it is not a %1 (Format is not \"%2\")")
                     .arg(fileKind, QLatin1String(formatName)));
        // The upper bound is the largest int and not newestVersion, so that a newer file gets the
        // message of its own below. With newestVersion at 1, a 2 passes here and is refused there,
        // while a 0 is already out of range.
        const int version =
            Integer(root, Key::Version, Key::Version, 1, std::numeric_limits<int>::max());
        if (version > newestVersion)
            Fail(QStringLiteral("it was written in version %1 of the format, and this program "
                                "reads up to version %2")
                     .arg(version)
                     .arg(newestVersion));

        return root;
    }

    // The part as the window names it, then where it stands in the file: "P 4: Parts[3]".
    static QString PartPath(int slot) {
        const QString name = slot == TPartSlotTable::SingleModeSlot
                                 ? QStringLiteral("single part")
                                 : QStringLiteral("P %1").arg(slot + 1);
        return QStringLiteral("%1: Parts[%2]").arg(name).arg(slot);
    }

    // Every field in the tables must be present and in range. A member that no table lists is
    // passed over without an error, so a misspelt key shows up as the proper one missing.
    TSgPart::TBlock ReadPart(const QJsonValue &value, const QString &path) const {
        const QJsonObject object = Object(value, path);
        TSgPart part;
        for (const TPartFieldKey &field : PartFieldKeys) {
            const QString name = QLatin1String(field.Key);
            const TValueRange range = FileRangeOf(field.Field);
            part.Set(field.Field,
                     Integer(object, name, Member(path, name), range.Minimum, range.Maximum));
        }
        for (int kit = 1; kit <= TSgPart::DrumKitCount; ++kit) {
            const QString kitName = QLatin1String(DrumKitKeys[kit - 1]);
            const QString kitPath = Member(path, kitName);
            const QJsonArray entries = Array(object, kitName, kitPath, DrumNoteCount);
            for (int entry = 0; entry < DrumNoteCount; ++entry) {
                const QString entryPath = QStringLiteral("%1[%2]").arg(kitPath).arg(entry);
                const QJsonObject entryObject = Object(entries.at(entry), entryPath);
                for (const TDrumFieldKey &field : DrumFieldKeys) {
                    const QString name = QLatin1String(field.Key);
                    const TValueRange range = TParameterCatalogue::RangeOf(field.Field);
                    // Entry 0 goes back to FirstDrumNote, the reverse of the loop in EncodePart.
                    part.SetDrum(kit, TSgPart::FirstDrumNote + entry, field.Field,
                                 Integer(entryObject, name, Member(entryPath, name), range.Minimum,
                                         range.Maximum));
                }
            }
        }
        return part.Data();
    }

    // A part's index and module block follow from its place in the list; any other would
    // send it to another part's address.
    void CheckPlace(const TSgPart::TBlock &block, const TSgPart &slotDefaults,
                    const QString &path) const {
        TSgPart part;
        part.Data() = block;
        // Both values have already passed the range 0..LastSlot. Comparing them with the slot's
        // own catches parts that have changed places in the list, which a range cannot.
        for (const auto &[name, field] :
             {std::pair{"Index", PartField::Index}, std::pair{"Block", PartField::Block}}) {
            const int expected = slotDefaults.Get(field);
            if (part.Get(field) != expected)
                Fail(QStringLiteral("%1 is %2, and the part in this place has %3")
                         .arg(Member(path, QLatin1String(name)))
                         .arg(part.Get(field))
                         .arg(expected));
        }
    }

    static QString Member(const QString &path, const QString &name) {
        return path + QLatin1Char('.') + name;
    }

    // Only an absent member counts as missing. A null is a value, so it is returned and then
    // refused by the caller's type check.
    QJsonValue Required(const QJsonObject &object, const QString &name, const QString &path) const {
        const QJsonValue value = object.value(name);
        if (value.isUndefined())
            Fail(QStringLiteral("%1 is missing").arg(path));
        return value;
    }

    // Takes the value itself and not its holder and key, because it also serves elements of a
    // list. The undefined check covers a "Part" that the root does not have.
    QJsonObject Object(const QJsonValue &value, const QString &path) const {
        if (value.isUndefined())
            Fail(QStringLiteral("%1 is missing").arg(path));
        if (!value.isObject())
            Fail(QStringLiteral("%1 is not an object").arg(path));
        return value.toObject();
    }

    QJsonArray Array(const QJsonObject &object, const QString &name, const QString &path,
                     int size) const {
        const QJsonValue value = Required(object, name, path);
        if (!value.isArray())
            Fail(QStringLiteral("%1 is not a list").arg(path));
        const QJsonArray array = value.toArray();
        // The size of a short list is also the index of the first element it lacks: with 15 of 17
        // parts the message names Parts[15].
        if (array.size() < size)
            Fail(QStringLiteral("%1[%2] is missing").arg(path).arg(array.size()));
        if (array.size() > size)
            Fail(QStringLiteral("%1 has %2 entries, not %3").arg(path).arg(array.size()).arg(size));
        return array;
    }

    // The name goes into a window title and a list: one line of printable text.
    QString Name(const QJsonObject &root) const {
        // Read without Required because the name is optional; an absent one becomes an empty
        // string.
        const QJsonValue value = root.value(Key::Name);
        if (value.isUndefined())
            return {};
        if (!value.isString())
            Fail(QStringLiteral("Name is not text"));
        const QString name = value.toString();
        // Measured before the trimming at the end, so spaces around the name count towards the
        // limit.
        if (name.size() > SetupFile::LongestName)
            Fail(QStringLiteral("Name is longer than %1 characters").arg(SetupFile::LongestName));
        // By code point, so that a character beyond the first plane counts as one.
        for (const char32_t character : name.toUcs4())
            if (!QChar::isPrint(character))
                Fail(QStringLiteral("Name holds a character that cannot be shown (U+%1)")
                         .arg(static_cast<uint>(character), 4, 16, QLatin1Char('0')));
        // Trimmed last, after the check of each character: a tab at either end is refused as
        // U+0009 and not quietly removed. A name of spaces alone comes back empty, the same as no
        // name.
        return name.trimmed();
    }

    // Only the JSON values true and false are accepted; 0, 1 and "true" are refused.
    bool Boolean(const QJsonObject &object, const QString &name) const {
        const QJsonValue value = Required(object, name, name);
        if (!value.isBool())
            Fail(QStringLiteral("%1 is not true or false").arg(name));
        return value.toBool();
    }

    int Integer(const QJsonObject &object, const QString &name, const QString &path, int minimum,
                int maximum) const {
        const QJsonValue value = Required(object, name, path);
        const double number = value.toDouble();
        if (!value.isDouble() || number != std::trunc(number))
            Fail(QStringLiteral("%1 is not a whole number").arg(path));
        // Compared as double before the cast: a number beyond the range of int would not convert
        // in a defined way. Both bounds belong to the range.
        if (number < minimum || number > maximum)
            Fail(QStringLiteral("%1 is %2, outside %3..%4")
                     .arg(path)
                     .arg(number)
                     .arg(minimum)
                     .arg(maximum));
        return static_cast<int>(number);
    }

    // Callers rely on this not returning: they go on to use the value without an else. The
    // three-argument arg() fills its places in one pass, so a percent sign in the file name or the
    // reason is not taken for a place.
    [[noreturn]] void Fail(const QString &reason) const {
        throw ESetupFileError(QStringLiteral("Cannot open the %1 \"%2\": %3.")
                                  .arg(m_subject, m_fileName, reason)
                                  .toStdString());
    }

    QString m_fileName;
    QString m_subject;
};

} // namespace

namespace SetupFile {

// The name is written as given; it has to meet the rules of TSetupReader::Name for the file to
// open again.
QByteArray Encode(const TSetup &setup, const QString &name) {
    QJsonArray parts;
    // The parts must go out in slot order, because the reader takes the slot from the position and
    // CheckPlace compares each part with it.
    for (const TSgPart::TBlock &block : setup.Parts)
        parts.append(EncodePart(block));
    QJsonObject root;
    root.insert(Key::Format, QLatin1String(FormatName));
    root.insert(Key::Version, Version);
    // Leaving the member out loses nothing: the reader gives an empty name for a file without one.
    if (!name.isEmpty())
        root.insert(Key::Name, name);
    root.insert(Key::MultiMode, setup.MultiMode);
    root.insert(Key::ReverbType, setup.ReverbType);
    root.insert(Key::ReverbOn, setup.ReverbOn);
    root.insert(Key::MasterVolume, setup.MasterVolume);
    root.insert(Key::ActivePart, setup.ActivePart);
    root.insert(Key::Parts, parts);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The reader keeps its default subject, so errors speak of a set-up.
TContents DecodeContents(const QByteArray &document, const QString &fileName) {
    return TSetupReader(fileName).Read(document);
}

TSetup Decode(const QByteArray &document, const QString &fileName) {
    return DecodeContents(document, fileName).Setup;
}

TContents ReadContents(const QString &path) {
    const std::variant<QByteArray, QString> contents = WholeFile::Read(path);
    // No reader exists yet at this point, so the error is thrown here, in the same wording as
    // TSetupReader::Fail.
    if (const QString *reason = std::get_if<QString>(&contents))
        throw ESetupFileError(
            QStringLiteral("Cannot open the set-up \"%1\": %2.").arg(path, *reason).toStdString());
    return DecodeContents(std::get<QByteArray>(contents), path);
}

TSetup Read(const QString &path) {
    return ReadContents(path).Setup;
}

void Write(const QString &path, const TSetup &setup, const QString &name) {
    // The document is complete before Replace is called, so encoding never leaves a partly written
    // file.
    if (const std::optional<QString> error = WholeFile::Replace(path, Encode(setup, name)))
        throw ESetupFileError(
            QStringLiteral("Cannot save the set-up \"%1\": %2.").arg(path, *error).toStdString());
}

} // namespace SetupFile

namespace PartFile {

// The part object has the same form as an element of "Parts" in a set-up file, including Index and
// Block, but the format name differs, so neither reader takes the other's file.
QByteArray Encode(const TSgPart::TBlock &part) {
    QJsonObject root;
    root.insert(Key::Format, QLatin1String(FormatName));
    root.insert(Key::Version, Version);
    root.insert(Key::Part, EncodePart(part));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The subject only changes the wording, to "Cannot open the part"; the exception is still an
// ESetupFileError.
TSgPart::TBlock Decode(const QByteArray &document, const QString &fileName) {
    return TSetupReader(fileName, QStringLiteral("part")).ReadPartFile(document);
}

} // namespace PartFile
