/*
 * Listens to the set-up model and turns its notices into calls on the catalogue, which writes
 * through the encoder; the encoder in turn asks this object, as its gate, whether an output is
 * selected. A change to one value sends just the messages for it, read from the model after the
 * change. Whole set-ups and mode switches go out slot by slot behind a progress window, with
 * errors handled by RunHandler. Sending a whole part can also alter the model, since its record is
 * clamped first.
 */
#include "model/SetupSender.h"

#include "model/SendProgress.h"
#include "model/SetupModel.h"
#include "module/PartRange.h"
#include "module/SetupStream.h"
#include "platform/HandlerErrors.h"
#include "platform/MidiOutputBackend.h"

#include <QLatin1String>

// Holds the progress window up for a long send, however the send ends.
class TSetupSender::TProgressScope {
public:
    // The pointer may be null, which turns each call into nothing. It is kept for the scope's
    // life, so Begin and End reach the same window even if SetProgress is called during the send.
    explicit TProgressScope(TSendProgress *progress) : m_progress(progress) {
        if (m_progress != nullptr)
            m_progress->Begin();
    }
    ~TProgressScope() {
        if (m_progress != nullptr)
            m_progress->End();
    }
    TProgressScope(const TProgressScope &) = delete;
    TProgressScope &operator=(const TProgressScope &) = delete;

    void Show(int minimum, int maximum, const char *activity) const {
        if (m_progress != nullptr)
            m_progress->Show(minimum, maximum, QLatin1String(activity));
    }
    void Step(int progress) const {
        if (m_progress != nullptr)
            m_progress->Step(progress);
    }

private:
    TSendProgress *m_progress;
};

// The stream's parts from the model's records, with the progress shown before each; a stop
// request ends the stream between two slots.
class TSetupSender::TModelParts final : public SetupStream::TPartSender {
public:
    TModelParts(TSetupSender &sender, const TProgressScope &progress)
        : m_sender(sender), m_progress(progress) {}
    // Returning false leaves this slot unsent. Records come from the live model, not from the
    // set-up copy that SendStream gives the stream.
    bool SendSlot(int done, int slot) override {
        m_progress.Step(done);
        if (m_sender.StopRequested())
            return false;
        m_sender.SendPart(slot);
        return true;
    }
    void SendActivePart() override { m_sender.SendActivePart(); }

private:
    TSetupSender &m_sender;
    const TProgressScope &m_progress;
};

// Registers last, when the encoder and the catalogue that a notice uses have been built.
TSetupSender::TSetupSender(TSetupModel &model, TMidiOutputBackend &port, TEventPump &pump)
    : m_model(model), m_port(port), m_encoder(*this, port, pump) {
    m_model.AddObserver(*this);
}

// The model holds a bare pointer to this object, and its next notice would otherwise follow it
// after destruction.
TSetupSender::~TSetupSender() {
    m_model.RemoveObserver(*this);
}

// Calling an empty std::function would throw, so an unset callback is skipped.
void TSetupSender::OutputActivity() {
    if (OnActivity)
        OnActivity();
}

// Clamps the model's own record rather than a copy, and no notice tells of it.
void TSetupSender::SendPart(int slot) {
    TSgPart &part = m_model.Part(slot);
    PartRange::BringIntoRange(part, slot);
    // The drum mode is read after BringIntoRange, so the entries clamped are those of the kit that
    // is sent.
    if (part.Get(PartField::DrumMode) != 0)
        for (int note = TSgPart::FirstDrumNote; note <= TSgPart::LastDrumNote; ++note)
            if (TParameterCatalogue::HasDrumNrpns(part, note))
                PartRange::ClampDrumEntry(part, part.Get(PartField::DrumMode), note);
    m_catalogue.SendPart(part, m_model.MultiMode());
}

void TSetupSender::SendActivePart() {
    SendPart(m_model.ActiveSlot());
}

void TSetupSender::SendGmMode() {
    m_catalogue.SendGmMode(m_model.MultiMode());
}

void TSetupSender::SendReset() {
    m_catalogue.SendReset();
}

void TSetupSender::PartChanged(const TPartNotice &notice) {
    // The single-value cases send what is stored as it stands; just Whole passes through SendPart
    // and its clamping.
    const TSgPart &part = m_model.Part(notice.Slot);
    switch (notice.Change) {
    case TPartChange::Channel:
        m_catalogue.SendPartChannel(part);
        return;
    case TPartChange::Level:
        m_catalogue.SendPartLevel(part);
        return;
    case TPartChange::ReverbSend:
        m_catalogue.SendReverbSend(part);
        return;
    case TPartChange::Program:
        m_catalogue.SendProgram(part, m_model.MultiMode());
        return;
    case TPartChange::DrumMode:
        m_catalogue.SendProgram(part, m_model.MultiMode());
        m_catalogue.SendDrumNote(part, part.Get(PartField::DrumNote));
        return;
    case TPartChange::SoundParameter:
        m_catalogue.SendSoundParameter(part, notice.Field);
        return;
    case TPartChange::DrumNote:
        m_catalogue.SendDrumNote(part, part.Get(PartField::DrumNote));
        return;
    // Uses the notice's note: if the part's DrumNote is 40 and the notice carries 42, the entry of
    // 42 goes out.
    case TPartChange::DrumEntry:
        m_catalogue.SendDrumNote(part, notice.DrumNote);
        return;
    case TPartChange::Whole:
        SendPart(notice.Slot);
        return;
    }
}

void TSetupSender::ModuleSettingChanged(TModuleValue setting) {
    switch (setting) {
    case TModuleValue::MultiMode:
        SendModeSwitch();
        return;
    case TModuleValue::ReverbType:
        // NoReverbType is no index in the type list, so there is nothing to send for it.
        if (m_model.ReverbType() != TSetup::NoReverbType)
            m_catalogue.SendReverbType(m_model.ReverbType());
        return;
    case TModuleValue::ReverbOn:
        m_catalogue.SendReverbSwitch(m_model.ReverbOn());
        return;
    case TModuleValue::MasterVolume:
        m_catalogue.SendMasterVolume(m_model.MasterVolume());
        return;
    }
}

void TSetupSender::PartSelected(int slot) {
    SendPart(slot);
}

void TSetupSender::SendWholeSetup() {
    // Declared first, so that the window is closed on the early return below as well.
    const TProgressScope progress(m_progress);
    const std::vector<int> order = SetupStream::SlotOrder(m_model.MultiMode());
    // Steps count from 0, so the maximum is one less than the number of slots: 17 slots run from 0
    // to 16.
    RunHandler([&] { progress.Show(0, static_cast<int>(order.size()) - 1, SendSetUpText); });
    // Goes before the parts, because the mode message resets the parts of a GM module and would
    // undo them if it came later.
    RunHandler([this] { SendGmMode(); });
    // An output closed meanwhile (its device or the MIDI system went away) ends the send.
    const auto goesOn = [this] { return !StopRequested() && m_port.IsOpen(); };
    // Each slot has its own RunHandler, so an error in one does not keep the next from being
    // tried.
    for (std::size_t done = 0; done < order.size() && goesOn(); ++done) {
        progress.Step(static_cast<int>(done));
        RunHandler([&] { SendPart(order[done]); });
    }
    // A closed output ends the send here. A stop request ends just the loop, and the steps below
    // are still run.
    if (!m_port.IsOpen())
        return;
    if (m_model.ReverbType() != TSetup::NoReverbType)
        RunHandler([this] { m_catalogue.SendReverbType(m_model.ReverbType()); });
    RunHandler([this] { m_catalogue.SendReverbSwitch(m_model.ReverbOn()); });
    RunHandler([this] { m_catalogue.SendMasterVolume(m_model.MasterVolume()); });
    RunHandler([this] { SendActivePart(); });
    // The start-up's last step shows the mode's part, which sends it once more.
    RunHandler([this] { SendActivePart(); });
}

// A load in the model sends nothing, so this is called after it to bring the module up to date.
void TSetupSender::SendRecall() {
    if (OnWholeSetupBegins)
        OnWholeSetupBegins();
    SendStream(SetupStream::SlotOrder(m_model.MultiMode()), false);
}

// Runs from the model's notice, when the new mode is already stored, so MultiMode gives the mode
// switched to.
void TSetupSender::SendModeSwitch() {
    SendStream(SetupStream::ModeSwitchSlotOrder(m_model.MultiMode()), true);
}

void TSetupSender::SendStream(const std::vector<int> &order, bool modeSwitch) {
    const TProgressScope progress(m_progress);
    // Separate from the stream's handler, so an error in showing the window does not stop the
    // send.
    RunHandler([&] {
        if (modeSwitch)
            progress.Show(0, static_cast<int>(order.size()) - 1, SendSetUpText);
        else
            progress.Show(0, TPartSlotTable::SlotCount - 1, InitializePartsText);
    });
    // The whole stream is one handler: an error in a slot ends the rest of it, unlike in
    // SendWholeSetup, where the steps fail singly.
    RunHandler([&] {
        const TSetup setup = m_model.Setup();
        TModelParts parts(*this, progress);
        if (modeSwitch)
            SetupStream::SendModeSwitch(m_catalogue, setup, parts);
        else
            SetupStream::Send(m_catalogue, setup, parts);
    });
}
