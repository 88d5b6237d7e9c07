#pragma once

#include "module/SgPart.h"

#include <QPoint>
#include <QRect>

#include <array>
#include <vector>

class QGroupBox;
class QObject;
class QWidget;
class TControlEvents;
class TSpinEdit;
class TGlyphButton;
struct TSoundParameter;

// The groups of a melodic part's sound parameters: controller, tuning, envelope, LFO and
// filter offsets. Each parameter of the catalogue's table gets the control that its place in
// the layout names; the panel fails to build when one has none or two.
class TSoundOffsetsPanel {
public:
    // The group boxes are children of parent.
    TSoundOffsetsPanel(QWidget *parent, TControlEvents &events);

    // The control of a sound parameter, and the parameter that a control edits.
    struct TSoundControl {
        const TSoundParameter *Parameter;
        QWidget *Control;
    };
    // In the catalogue's order.
    const std::vector<TSoundControl> &Controls() const { return m_controls; }
    const TSoundControl &ControlOf(const TSoundParameter &parameter) const;
    const TSoundControl &ControlOf(const QObject *control) const;

    // Sets the control of a sound parameter to the value; a toggle button is down for any
    // value but 0. The portamento time can be edited only while portamento is on.
    void ShowValue(const TSoundControl &control, int value);
    void ShowPart(const TSgPart &part);
    void SetVisible(bool visible);

    QGroupBox *gbController;
    QGroupBox *gbTuning;
    QGroupBox *gbEnvelope;
    QGroupBox *gbLFO;
    QGroupBox *gbFilter;
    TSpinEdit *sePorta;
    TGlyphButton *buPorta;

private:
    enum class TKind { Knob, SpinEdit, Toggle };
    struct TPlace {
        TKind Kind;
        const char *Control;
        // A knob's value display; the length of a spin edit's text.
        const char *Display;
        int MaxLength;
        QPoint At;
    };
    struct TGroupPlace {
        const char *Name;
        const char *Caption;
        QRect Bounds;
        std::vector<TPlace> Controls;
        const char *LabelName;
        const char *LabelText;
        QRect LabelBounds;
    };
    static const std::array<TGroupPlace, 5> &Layout();

    QGroupBox *CreateGroup(QWidget *parent, const TGroupPlace &place, TControlEvents &events);
    QWidget *CreateControl(QGroupBox *group, const TPlace &place, TControlEvents &events);

    std::vector<TSoundControl> m_controls;
};
