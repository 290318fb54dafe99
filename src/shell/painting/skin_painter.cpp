#include "shell/painting/skin_painter.h"

#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/engine/animation.h"
#include "core/macros/macro.h"
#include "core/macros/macro_edit.h"
#include "core/macros/recorder.h"
#include "core/profile/profile.h"
#include "core/program.h"
#include "core/skin/pointer.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

const QImage* ImageCache::Get(const QString& path)
{
    const QFileInfo info(path);
    Entry& entry = m_images[path];
    if (!info.exists()) {
        entry = Entry{};
        return nullptr;
    }
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    if (entry.size != size || entry.modified != modified) {
        ++m_decodes;
        QImage image(path);
        entry.size = size;
        entry.modified = modified;
        entry.ok = !image.isNull();
        entry.image = entry.ok ? image.convertToFormat(QImage::Format_RGB32) : QImage();
    }
    return entry.ok ? &entry.image : nullptr;
}

QFont SkinFont()
{
    QFont font;
    // "宋体" itself is rarely installed on Linux; the next families have the
    // same glyphs for the skin's texts.
    font.setFamilies({"SimSun", "NSimSun", "宋体", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "Noto Sans CJK"});
    font.setPointSize(10);
    return font;
}

PaintState CapturePaintState(const Program& program, const PointerState& pointer)
{
    const Profile& profile = program.profile;
    PaintState s;
    s.page = program.animations.page.load();
    s.hoverMain = pointer.hoverMain;
    s.hoverColor = pointer.hoverColor;
    s.hoverAdvanced = pointer.hoverAdvanced;
    s.pressed = pointer.pressed;
    s.curConfig = profile.number;
    for (int b = 1; b <= BUTTON_COUNT; ++b)
        s.buttonFunc[static_cast<size_t>(b - 1)] = profile.buttonFunctions[static_cast<size_t>(b)];
    s.dpiLevel = profile.dpiLevel;
    for (size_t i = 0; i < DPI_LEVEL_COUNT; ++i) {
        s.dpiEnabled[i] = profile.dpiEnabled[i] ? 1 : 0;
        s.dpiSlider[i] = profile.dpiSliders[i];
        s.dpiValue[i] = profile.readoutSteps[i];
    }
    s.wheelStatus = profile.wheel;
    s.ledStatus = profile.lighting;
    s.dpiSpeed = profile.pointerSpeed;
    s.macroMode2 = profile.macroMode;
    const int cur = program.macros.Current();
    s.curMacroRepeatMode = cur >= 0 && cur < MAX_MACROS ? program.macros.Record(cur).byRepeatMode : 0;
    for (int m = 0; m < MAX_MACROS; ++m)
        s.macroNames[static_cast<size_t>(m)] = program.macros.NameUtf8(m);
    s.recording = program.recorder.recording;
    s.keyDownCount = program.macroEdit.keyDownCount;
    s.keyUpCount = program.macroEdit.keyUpCount;
    s.driverRunning = program.handover.driverRunning.load();
    s.runButton = program.handover.runButton.load();
    s.blinkOn = program.animations.blink.on.load();
    const MouseAbsence mouse = program.device.IsUnplugged() ? MouseAbsence::Unplugged
        : program.device.IsAwaited()                        ? MouseAbsence::Awaited
                                                            : MouseAbsence::None;
    s.statusNotice = StatusNotice(mouse, profile.repaired, s.driverRunning);
    if (s.statusNotice.empty() && s.driverRunning)
        s.statusNotice = program.inputProblem;
    if (s.statusNotice.empty())
        s.statusNotice = program.followNotice;
    s.ledPreviewDark = program.animations.ledPreviewDark.load();
    s.ledPreviewLevel = program.animations.ledPreviewLevel.load();
    return s;
}

QImage SkinPainter::Render(const SkinLayout& skin, const PaintState& state, QSize size)
{
    const PageImageFiles files = PageImages(state.page);
    const QImage* base = m_cache.Get(m_skinDir + files.canvas);
    QImage canvas;
    if (base && base->size() == size) {
        canvas = *base;
    } else {
        canvas = QImage(size, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        if (base) {
            QPainter p(&canvas);
            p.drawImage(0, 0, *base);
        }
    }

    const QFontMetrics metrics(m_font);
    const PaintPlan plan = BuildPaintPlan(skin, state, [&](const std::string& text) {
        const QString q = QString::fromStdString(text);
        return TextSize{metrics.horizontalAdvance(q), metrics.height()};
    });

    QPainter painter(&canvas);
    for (const CopyOp& op : plan.copies) {
        const QImage* source = m_cache.Get(m_skinDir + PaintImageFile(state.page, op.source));
        if (source)
            painter.drawImage(QPoint(op.dx, op.dy), *source, QRect(op.sx, op.sy, op.width, op.height));
    }
    painter.setFont(m_font);
    for (const TextOp& t : plan.texts) {
        if (t.text.empty())
            continue;
        painter.setPen(QColor::fromRgb(t.rgb));
        painter.drawText(t.x, t.y + metrics.ascent(), QString::fromStdString(t.text));
    }
    return canvas;
}
