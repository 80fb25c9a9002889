#pragma once
// A goal of a puzzle area: enemies (reached when they die before they fired) and hostages (reached when a
// turn ends with no enemy goal left and the hostage alive).
//
// A goal raises goalCondition() when it is reached; its area subscribes its own handler (bound to the area's
// lifetime), which takes the goal off the area's list of goals still to reach. Raising it again changes
// nothing once the goal has left that list. Main thread only.
#include <string>

#include "engine/core/Event.h"
#include "levels/IPuzzle.h"

namespace eng {
class GameObject;
}

class IGoal : public IPuzzle {
public:
    virtual std::string GetGoalName() = 0;
    virtual eng::GameObject* GetGoalObject() = 0;
    // Raised by the goal when it is reached; others subscribe to it.
    virtual eng::Event<>& goalCondition() = 0;
};
