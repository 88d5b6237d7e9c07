#pragma once

#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

class QEvent;
class QMouseEvent;
class TPartStripPanel;

// What the user does to the part strip's "P n" cells besides clicking them: a right click asks
// for the cell's menu, and a cell dragged onto another asks to copy it there, or with Ctrl held
// at the drop, to swap the two.
class TPartCellGestures final : public QObject {
    Q_OBJECT
public:
    struct TEvents {
        std::function<void(int row, const QPoint &globalPos)> MenuRequested;
        std::function<void(int from, int to, bool swap)> Dropped;
        // While false, the cells take neither gesture.
        std::function<bool()> Enabled;
    };

    // The strip must outlive the gestures.
    TPartCellGestures(TPartStripPanel &strip, TEvents events);
    ~TPartCellGestures() override;
    TPartCellGestures(const TPartCellGestures &) = delete;
    TPartCellGestures &operator=(const TPartCellGestures &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<int> RowOf(const QObject *cell) const;
    std::optional<int> RowAt(const QPoint &globalPos) const;
    void Press(int row, const QMouseEvent &event);
    void Move(const QMouseEvent &event);
    // Whether the release ended a drag.
    bool Release(const QMouseEvent &event);
    void EndDrag();

    TPartStripPanel &m_strip;
    TEvents m_events;
    // The cell that the left button went down on, and where.
    std::optional<int> m_pressedRow;
    QPoint m_pressedAt;
    bool m_dragging = false;
};
