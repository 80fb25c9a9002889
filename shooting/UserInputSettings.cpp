#include "shooting/UserInputSettings.h"

// The asset is plain data; its fields are registered for loading in RegisterUserInputTypes.cpp.
