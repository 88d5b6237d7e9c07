#pragma once

#include "module/Setup.h"
#include "module/SgPart.h"

#include <QUndoCommand>

#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

class QObject;

// The kinds of edit that the user makes, each a step that is undone and redone as the edit is
// made by hand.
enum class TStepKind : std::uint8_t {
    // Changes to one part record.
    SoundParameter,
    Channel,
    Bank,
    Program,
    Level,
    ReverbSend,
    DrumMode,
    DrumNote,
    DrumEntry,
    MuteCell,
    ChannelCell,
    LevelCell,
    ProgramChoice,
    // Part operations, which change whole records and may change several.
    PastePart,
    SwapParts,
    InitialisePart,
    ImportPart,
    ResetPart,
    // Module-wide settings, held by their controls.
    MasterVolume,
    ReverbSwitch,
    ReverbType,
    MultiMode,
    // The whole set-up.
    ResetAll,
    OpenSetup,
};

enum class TStepScope : std::uint8_t { Part, ModuleSetting, Setup };
TStepScope ScopeOf(TStepKind kind);

// How the user moved the control of an edit; it decides whether the next edit on the same
// control goes on with the same step.
struct TStepGesture {
    enum class TMotion : std::uint8_t { Single, Drag, Wheel, Typing };
    const QObject *Control = nullptr;
    TMotion Motion = TMotion::Single;
    // Which drag or typing of the control's it is.
    unsigned Number = 0;
    std::uint32_t TimeMs = 0;
};

// Puts a step's values where they are held and sends what making the edit by hand sends.
class TStepPlayer {
public:
    virtual void PlayPart(TStepKind kind, const QObject *control, int slot,
                          const TSgPart::TBlock &record) = 0;
    virtual void PlayModuleSetting(TStepKind kind, int value) = 0;
    // forward: the edit is made again; otherwise the set-up from before it comes back.
    virtual void PlaySetup(TStepKind kind, const TSetup &setup, bool forward) = 0;

protected:
    ~TStepPlayer() = default;
};

// One step of the edit history. The edit has been made when the step is pushed, so pushing
// plays nothing; undoing and redoing play the values from before and after it. Edits that
// follow each other in one drag, one typing or wheel notches close in time on the same control
// and the same part are one step.
class TEditStep : public QUndoCommand {
public:
    static constexpr std::uint32_t WheelStepMs = 500;

    TEditStep(TStepPlayer &player, TStepKind kind, const QString &text,
              const TStepGesture &gesture);

    void undo() final;
    void redo() final;
    int id() const final;
    bool mergeWith(const QUndoCommand *other) final;

    // The error that ended the last undo or redo, once.
    std::exception_ptr TakeError() { return std::exchange(m_error, nullptr); }
    TStepKind Kind() const { return m_kind; }

protected:
    const QObject *Control() const { return m_gesture.Control; }
    TStepPlayer &Player() const { return m_player; }

private:
    virtual void Play(bool forward) = 0;
    // Takes the after-values of a later step of the same kind when it changed the same thing.
    virtual bool TakeAfter(const TEditStep &later) = 0;
    virtual bool ChangesNothing() const = 0;

    TStepPlayer &m_player;
    TStepKind m_kind;
    TStepGesture m_gesture;
    bool m_pushed = false;
    // Once undone or redone, a step takes in no later edit.
    bool m_played = false;
    std::exception_ptr m_error;
};

// The records of the slots that an edit changed, before and after it; an edit changes one.
struct TSlotChange {
    int Slot;
    TSgPart::TBlock Before;
    TSgPart::TBlock After;
};

class TPartStep final : public TEditStep {
public:
    TPartStep(TStepPlayer &player, TStepKind kind, const QString &text, const TStepGesture &gesture,
              std::vector<TSlotChange> changes);

private:
    void Play(bool forward) override;
    bool TakeAfter(const TEditStep &later) override;
    bool ChangesNothing() const override;

    std::vector<TSlotChange> m_changes;
};

class TModuleValueStep final : public TEditStep {
public:
    TModuleValueStep(TStepPlayer &player, TStepKind kind, const QString &text,
                     const TStepGesture &gesture, int before, int after);

private:
    void Play(bool forward) override;
    bool TakeAfter(const TEditStep &later) override;
    bool ChangesNothing() const override { return m_before == m_after; }

    int m_before;
    int m_after;
};

class TSetupStep final : public TEditStep {
public:
    TSetupStep(TStepPlayer &player, TStepKind kind, const QString &text, const TSetup &before,
               const TSetup &after);

private:
    void Play(bool forward) override;
    bool TakeAfter(const TEditStep &) override { return false; }
    bool ChangesNothing() const override { return m_before == m_after; }

    TSetup m_before;
    TSetup m_after;
};
