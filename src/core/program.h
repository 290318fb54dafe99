// Everything the program keeps while it runs, grouped by the thread that owns
// it. The application builds one Program and every test builds a fresh one;
// code that needs a part of it gets that part by reference. Nothing of it
// lives in a process-wide variable.
#pragma once

#include "core/device/applied_profile.h"
#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/listener.h"
#include "core/device/reaction_times.h"
#include "core/macros/macro.h"
#include "core/macros/macro_edit.h"
#include "core/macros/recorder.h"
#include "core/ports.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/window/animation.h"

#include <string>
#include <vector>

// The same world with another input sink.
inline Ports WithInput(Ports world, InputSink* input)
{
    world.input = input;
    return world;
}

struct Program {
    explicit Program(const Ports& worldPorts)
        : timedInput(worldPorts.input, reactionTimes, handover, worldPorts.clock),
          ports(WithInput(worldPorts, worldPorts.input ? &timedInput : nullptr)),
          device(worldPorts.hid, worldPorts.log), animations(worldPorts.ui)
    { }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Listener, action thread, apply and the blink: atomics only.
    // It comes before the animations, whose runs read it, so that it
    // outlives them.
    DriverHandover handover;

    // How quickly the driver answered the last presses: every synthesised
    // input goes out through timedInput, which notes the first of a pass.
    ReactionTimes reactionTimes;
    TimedInputSink timedInput;

    // The world the program works through: fixed for its life.
    const Ports ports;

    // Set once at start-up, before any worker thread starts; read-only after.
    ProgramPaths paths;
    // Why synthesised keys and clicks cannot reach the session's programs
    // (no access to uinput); the status line shows it once the driver runs.
    std::string inputProblem;
    // Files the first start could not copy into the user's folder: the
    // start-up said why, so it does not report them as missing as well.
    std::vector<std::string> uncopiedFiles;
    // Window thread: why the program in front did not get its profile
    // (unsaved edits, a macro playing); the status line shows it.
    std::string followNotice;

    // Window thread: the profile the user edits.
    Profile profile;

    // Published by apply (window thread) and by DPI buttons (action thread);
    // read as immutable copies by the action thread, the listener and the
    // LED preview.
    AppliedProfileStore applied;

    // The mouse connection and the animations: written by the window thread
    // (discovery, page and the animations' runs), read from any thread through
    // their locks and atomics.
    MouseConnection device;
    Animations animations;

    // Macros: the window thread edits and records; the action thread plays
    // the table's published snapshots.
    MacroTable macros;
    MacroRecorder recorder;
    MacroEditState macroEdit;

    // The driver session that owns the threads and the mouse connection of
    // this state, while it exists: told after every apply (window thread).
    ApplyFollowUp* applyFollowUp = nullptr;
};

// The parts that apply and the action engine work on, and those the
// listener works on, taken from program.
inline ApplyParts ApplyPartsOf(Program& program)
{
    return {program.ports, program.profile, program.paths, program.applied, program.handover, program.device,
        program.animations.blink, program.macros, program.applyFollowUp};
}

inline ListenerParts ListenerPartsOf(Program& program)
{
    return {program.ports, program.device, program.handover, program.animations.blink, program.applied,
        program.reactionTimes};
}
