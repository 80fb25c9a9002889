#pragma once
// ShellHitData: what a shell carries into its hits (value type, set on the shell template). Reached as
// ShellBase::ShellHitData.

struct ShellHitData {
    // The shell carries electricity: an enemy hit by it is electrocuted instead of wounded.
    bool isElectric = false;
};
