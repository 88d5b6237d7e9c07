#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace Harness {

// FluidSynth in a process of its own, as a musician runs it: a JACK client of the given name
// with its MIDI input port, its sound font the small General MIDI one, its bank select set to
// XG (the style in which a bank select switches a channel to drums), and its shell on standard
// input. Every MIDI event that its synthesiser takes is dumped to standard output and kept.
class TFluidSynthProcess {
public:
    static constexpr const char *SoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

    // Empty when fluidsynth and the sound font are installed; else what is missing.
    static QString Missing();

    // Starts it and waits until its MIDI port is there; IsReady tells whether it is.
    explicit TFluidSynthProcess(const QString &client);
    ~TFluidSynthProcess();
    TFluidSynthProcess(const TFluidSynthProcess &) = delete;
    TFluidSynthProcess &operator=(const TFluidSynthProcess &) = delete;

    bool IsReady() const { return !m_port.isEmpty(); }
    QString Port() const { return m_port; }

    // The answer of a shell command, line by line; empty when none came within the deadline.
    QStringList Command(const QString &command);
    // What the shell's "channels" tells of a channel (0..15): "bank 128, preset 0, Standard";
    // empty when it does not tell.
    QString Channel(int channel);
    // The controller events that the synthesiser took, as "chan ctrl value" ("1 7 99").
    QStringList Controllers();

private:
    void ReadOutput();

    QTemporaryDir m_folder;
    QFile m_output;
    QProcess m_process;
    QString m_port;
    QByteArray m_partial;
    QStringList m_lines;
    int m_commands = 0;
};

} // namespace Harness
