/*
 * Gives each object a new lifetime token and increasing id.
 */
#include "engine/scene/Object.h"

namespace eng {
namespace {
uint64_t g_nextId = 1;
}

Object::Object() : life_(std::make_shared<const char>('\0')), id_(g_nextId++) {}
Object::~Object() = default;

}  // namespace eng
