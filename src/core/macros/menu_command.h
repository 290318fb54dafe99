// The commands of the event list's pop-up menu. "Before" inserts ahead of the
// clicked event, "after" behind it; each inserts a press or a release of the
// left, right or middle button. The twelve insert commands run in that
// order, before and after alike.
#pragma once

enum class MenuCommand {
    None,  // nothing chosen
    ModifyDelay,
    DeleteEvent,
    LeftPressBefore,
    LeftReleaseBefore,
    RightPressBefore,
    RightReleaseBefore,
    MiddlePressBefore,
    MiddleReleaseBefore,
    LeftPressAfter,
    LeftReleaseAfter,
    RightPressAfter,
    RightReleaseAfter,
    MiddlePressAfter,
    MiddleReleaseAfter,
};
