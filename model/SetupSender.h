#pragma once

#include "model/SetupObserver.h"
#include "module/Catalogue.h"
#include "module/ModuleEncoder.h"
#include "module/SendGate.h"

#include <functional>
#include <vector>

class TEventPump;
class TMidiOutputBackend;
class TSendProgress;
class TSetupModel;

// Turns the set-up model's changes into the module's messages, through the catalogue and the
// encoder, whose send gate it is; and sends the whole set-up as the start-up, a resend, a
// recall and a switch of the mode do.
class TSetupSender final : private TSendGate, private TSetupObserver {
public:
    static constexpr const char *InitializePartsText = "Initialize parts...";
    static constexpr const char *SendSetUpText = "Sending set-up...";

    // The model and the port must outlive the sender.
    TSetupSender(TSetupModel &model, TMidiOutputBackend &port, TEventPump &pump);
    ~TSetupSender() override;
    TSetupSender(const TSetupSender &) = delete;
    TSetupSender &operator=(const TSetupSender &) = delete;

    TModuleEncoder &Encoder() { return m_encoder; }
    TParameterCatalogue &Catalogue() { return m_catalogue; }
    // Whether the module's own messages are followed by their General MIDI equivalents, for a
    // software synthesiser on the output; off by default.
    void SetGmEquivalents(bool on) { m_catalogue.SetGmEquivalents(on); }
    bool GmEquivalents() const { return m_catalogue.GmEquivalents(); }
    bool StopRequested() const { return m_encoder.StopRequested(); }

    // Whether an output is chosen; until set, none is and nothing goes out.
    std::function<bool()> OutputSelected;
    // Told of each message that gets past the gate.
    std::function<void()> OnActivity;
    // Told when the whole set-up begins to go out.
    std::function<void()> OnWholeSetupBegins;
    // Where the whole set-up's sends show their progress; none shows nothing.
    void SetProgress(TSendProgress *progress) { m_progress = progress; }
    TSendProgress *Progress() const { return m_progress; }

    // The slot's record, brought into the ranges of its controls first, in the module's order.
    void SendPart(int slot);
    void SendActivePart();
    // The GM mode message of the model's mode.
    void SendGmMode();
    void SendReset();

    // Behind the progress window, each step showing its own error: the mode, every slot in
    // the start-up's order, the module-wide settings and the active part twice.
    void SendWholeSetup();
    // The set-up that the model has just taken, as the start-up sends it: the mode, every
    // slot, the module-wide settings, then the active part.
    void SendRecall();
    // What switching to the model's mode calls for: the mode's GM message (which resets a GM
    // module's parts), the parts of that mode, the module-wide settings, then the active part.
    void SendModeSwitch();

private:
    class TProgressScope;
    class TModelParts;

    // Nothing brings controls up to date through the sender: it never holds its gate shut.
    bool IsUpdating() const override { return false; }
    bool HasOutputSelected() const override { return OutputSelected && OutputSelected(); }
    void OutputActivity() override;

    void PartChanged(const TPartNotice &notice) override;
    void ModuleSettingChanged(TModuleValue setting) override;
    void PartSelected(int slot) override;

    void SendStream(const std::vector<int> &order, bool modeSwitch);

    TSetupModel &m_model;
    TMidiOutputBackend &m_port;
    TModuleEncoder m_encoder;
    TParameterCatalogue m_catalogue{m_encoder};
    TSendProgress *m_progress = nullptr;
};
