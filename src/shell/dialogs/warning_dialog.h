// The warning shown before the last primary-click button gets another
// function: a modal, frameless window cut to the outline of the skin's
// warning mask, whose texts come from "LBWarning.ini". Releasing over the
// continue entry ends it with Continue, over the cancel entry with Cancel.
#pragma once

#include "core/window/picker.h"
#include "core/window/pointer.h"
#include "shell/painting/dialog_paint.h"

#include <QDialog>
#include <QImage>
#include <QRegion>
#include <QString>

class WarningDialog : public QDialog {
    Q_OBJECT
public:
    // Opens at the screen point at with the size and outline of the warning
    // mask, its entries placed and labelled by skin; state holds its size and
    // hover (both outlive the dialog).
    WarningDialog(
        const QString& skinDir, const SkinLayout& skin, WarningState& state, PopupPoint at, QWidget* parent = nullptr);

    // The window's outline (what setMask was given).
    const QRegion& Outline() const { return m_outline; }
    QImage Render() const;

    // Escape and the window's own close end it like cancel, as a dialog's
    // cancel key does.
    void reject() override;

    // For assistive tools: the labels, the answer highlighted (1 continue,
    // 2 cancel, 255 none) and the answer itself.
    const SkinLayout& Skin() const { return m_skin; }
    int Highlighted() const { return m_state.hover != kPickerNoRow ? m_state.hover : m_keyChoice; }
    void Answer(int hover) { End(WarnReleaseResult(hover)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void LoadSkin();
    // Ends the dialog with answer; None leaves it open.
    void End(WarningAnswer answer);

    QString m_skinDir;
    const SkinLayout& m_skin;
    WarningState& m_state;
    DialogImages m_images;
    SkinText m_text;
    QRegion m_outline;
    // The answer the keys highlight (1 continue, 2 cancel, 255 none): kept
    // apart from the pointer's hover, so a click acts only where the pointer is.
    int m_keyChoice = kPickerNoRow;
};

// Runs the warning modally: Continue, Cancel, or None when it ended otherwise.
WarningAnswer RunWarningDialog(const QString& skinDir, const SkinLayout& skin, WarningState& state, PopupPoint at);
