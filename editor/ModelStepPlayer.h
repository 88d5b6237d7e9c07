#pragma once

#include "editor/EditStep.h"
#include "model/SetupObserver.h"
#include "module/ModuleValue.h"

#include <functional>
#include <optional>

class TSetupModel;
class TSetupSender;

// Plays the edit history's steps back on the set-up model: each step's values go back into the
// model as the change that its edit by hand made, so that the sender sends the same messages in
// the same order, with the same pauses. A step of the active part's controls made on another
// part first selects that part, as a click on the strip does.
class TModelStepPlayer final : public TStepPlayer {
public:
    // recall makes a whole set-up the model's and sends it; resetAll is the Reset all button.
    TModelStepPlayer(TSetupModel &model, TSetupSender &sender,
                     std::function<void(const TSetup &setup)> recall,
                     std::function<void()> resetAll);

    void PlayPart(TStepKind kind, const QObject *control, int slot,
                  const TSgPart::TBlock &record) override;
    void PlayModuleSetting(TStepKind kind, int value) override;
    void PlaySetup(TStepKind kind, const TSetup &setup, bool forward) override;

    // The module-wide value of a step; none for a step of another kind.
    static std::optional<TModuleValue> ModuleValueOf(TStepKind kind);
    // The change that a step of the kind makes to the record, as its hand edit tells it.
    static TPartNotice NoticeOf(TStepKind kind, const QObject *control, int slot,
                                const TSgPart::TBlock &record);

private:
    // Selects the part as a click on the strip does, unless it is active or the mode does not
    // show the strip; true when it was selected and so sent.
    bool MakeActive(int slot);

    TSetupModel &m_model;
    TSetupSender &m_sender;
    std::function<void(const TSetup &setup)> m_recall;
    std::function<void()> m_resetAll;
};
