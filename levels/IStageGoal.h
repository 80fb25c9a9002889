#pragma once
// A goal of a whole stage. The puzzle area is the only one: the stage is complete when all its areas are.
// Main thread only.

class IStageGoal {
public:
    virtual ~IStageGoal() = default;
    virtual bool IsComplete() const = 0;
};
