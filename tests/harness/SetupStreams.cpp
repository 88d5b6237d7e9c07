/*
 * Builds the set-up of a first start and the message streams that tests expect from it. Most
 * streams come from one text file, whose comment lines also mark its sections: two of the methods
 * walk the lines and change the list they fill when they meet certain comments. The wording of
 * those comments is therefore input to this code and must change together with it. The single-mode
 * stream is put together from SingleModeSwitch instead.
 */
#include "harness/SetupStreams.h"

#include "harness/DefaultParts.h"
#include "harness/PartStreams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

namespace Harness {

TSetup FirstStartSetup() {
    TSetup setup;
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot) {
        const QByteArray block = DefaultBlock(slot);
        // The copy does not resize its target, so a default block must not be longer than the
        // slot's record.
        std::copy(block.begin(), block.end(), setup.Parts[static_cast<std::size_t>(slot)].begin());
    }
    setup.MultiMode = true;
    setup.ReverbType = 0;
    setup.ReverbOn = true;
    // 65 is 41 in hexadecimal, the value byte in Master65 below; the two must change together.
    setup.MasterVolume = 65;
    // Counted from 0, so 1 is P 2.
    setup.ActivePart = 1;
    return setup;
}

namespace {

// Every line of data/first_start_stream.txt, trimmed, its comments included.
QStringList StartUpStreamLines() {
    // The test data lies beside the test programs' sources, one folder up from here.
    const QByteArray testsFolderFile = QFileInfo(QString::fromUtf8(__FILE__))
                                           .dir()
                                           .filePath(QStringLiteral("../tests.cpp"))
                                           .toUtf8();
    // When the file is not found the path is empty, the open fails and qFatal ends the test
    // program.
    QFile file(QTest::qFindTestData(QStringLiteral("data/first_start_stream.txt"),
                                    testsFolderFile.constData(), __LINE__));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("The test data first_start_stream.txt cannot be read");
    QStringList lines;
    while (!file.atEnd())
        lines.append(QString::fromLatin1(file.readLine()).trimmed());
    return lines;
}

bool IsMessageOrPause(const QString &line) {
    return !line.isEmpty() && !line.startsWith(QLatin1Char('#'));
}

} // namespace

QStringList FirstStartStream() {
    QStringList stream = StartUpStreamLines();
    stream.removeIf([](const QString &line) { return !IsMessageOrPause(line); });
    return stream;
}

namespace {
// These three messages take the place of the file's lines that the two walks below leave out.
const QString ReverbType0 = QStringLiteral("F0 47 10 42 5D 40 01 30 00 F7");
const QString ReverbOn = QStringLiteral("F0 47 10 42 5D 40 00 06 01 F7");
const QString Master65 = QStringLiteral("F0 47 10 42 5D 40 00 04 41 F7");
} // namespace

QStringList MultiModeSwitchStream() {
    QStringList modeAndSlots;
    QStringList activePart;
    // The list that lines go to at the moment. It is null from the reverb type comment up to the
    // multi mode comment, so the lines between them are dropped.
    QStringList *into = &modeAndSlots;
    bool singleModePart = false;
    for (const QString &line : StartUpStreamLines()) {
        // Each slot comment sets the flag anew. Once "# slot 16" has set it, lines are skipped
        // until the next comment that starts with "# slot ", even when the target list changes in
        // between.
        if (line.startsWith(QLatin1String("# slot ")))
            singleModePart = line.startsWith(QLatin1String("# slot 16"));
        if (line.startsWith(QLatin1String("# The stored (default) reverb type")))
            into = nullptr;
        else if (line.startsWith(QLatin1String("# The multi mode applied")))
            into = &activePart;
        else if (into != nullptr && !singleModePart && IsMessageOrPause(line))
            into->append(line);
    }
    return modeAndSlots << ReverbType0 << ReverbOn << Master65 << activePart;
}

QStringList SingleModeSwitchStream() {
    const QStringList modeAndPart = SingleModeSwitch();
    // mid(1) drops the first message, the mode switch, so that only the part's own messages come a
    // second time.
    return modeAndPart + QStringList{ReverbType0, ReverbOn, Master65} + modeAndPart.mid(1);
}

// The same walk as in MultiModeSwitchStream but without the slot flag, so the messages of slot 16
// stay in.
QStringList FirstStartSetupStream() {
    QStringList modeAndSlots;
    QStringList activePart;
    QStringList *into = &modeAndSlots;
    for (const QString &line : StartUpStreamLines()) {
        if (line.startsWith(QLatin1String("# The stored (default) reverb type")))
            into = nullptr;
        else if (line.startsWith(QLatin1String("# The multi mode applied")))
            into = &activePart;
        else if (into != nullptr && IsMessageOrPause(line))
            into->append(line);
    }
    return modeAndSlots << ReverbType0 << ReverbOn << Master65 << activePart;
}

QStringList WithoutPauses(const QStringList &stream) {
    QStringList messages = stream;
    messages.removeAll(QStringLiteral("pause"));
    return messages;
}

} // namespace Harness
