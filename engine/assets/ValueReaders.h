#pragma once
// Readers for the leaf value kinds of data files. Each returns false after one error on the context (the
// caller then keeps its default); none of them throws.
//
// Accepted forms:
//   bool                 true / false
//   integers             a whole number within the target's range
//   float, double        any number
//   string               a string
//   Vec2/Vec3/Vec4       [x, y, (z, w)] or {"x":.., "y":.., ...} (missing members are 0)
//   Quat                 [x, y, z] Euler degrees, [x, y, z, w] or {"x","y","z","w"} quaternion components
//   Color                [r, g, b(, a)] floats 0-1, {"r","g","b","a"}, or "#RRGGBB" / "#RRGGBBAA"
//   AnimationCurve       {"keys": [[time, value(, inTangent, outTangent)] or {"time","value",...}, ...],
//                         "pre": "Clamp"|"Loop"|"PingPong", "post": ...}, or the keys array alone
//   Gradient             {"colors": [[time, color], ...], "alphas": [[time, alpha], ...]}
//   LayerMask            a list of layer names, one layer name, or the mask as an integer
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/ParseContext.h"
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Layers.h"

namespace eng::assets_detail {

using Json = nlohmann::json;

// A short quotation of a JSON value for error messages.
std::string Describe(const Json& j);

bool ReadBool(const Json& j, bool& out, ParseContext& ctx, const std::string& path);
bool ReadInteger(const Json& j, int64_t lo, uint64_t hi, int64_t& outSigned, uint64_t& outUnsigned,
                 ParseContext& ctx, const std::string& path);
bool ReadNumber(const Json& j, double& out, ParseContext& ctx, const std::string& path);
bool ReadString(const Json& j, std::string& out, ParseContext& ctx, const std::string& path);
bool ReadVector(const Json& j, int n, float* out, ParseContext& ctx, const std::string& path);
bool ReadQuat(const Json& j, Quat& out, ParseContext& ctx, const std::string& path);
bool ReadColor(const Json& j, Color& out, ParseContext& ctx, const std::string& path);
bool ReadCurve(const Json& j, AnimationCurve& out, ParseContext& ctx, const std::string& path);
bool ReadGradient(const Json& j, Gradient& out, ParseContext& ctx, const std::string& path);
bool ReadLayerMask(const Json& j, LayerMask& out, ParseContext& ctx, const std::string& path);
// A layer given by name or number.
bool ReadLayer(const Json& j, int& out, ParseContext& ctx, const std::string& path);

// Escapes a JSON object key for a JSON path ("~" and "/").
std::string PathKey(const std::string& key);

// Reads a whole JSON file (comments allowed) into `out`. A file that cannot be read or is not valid JSON is
// one warning, "<what>: cannot read <path>; <consequence>" or "<what>: <path> is not valid JSON;
// <consequence>", and false.
bool ReadJsonFile(const std::string& path, Json& out, const std::string& what,
                  const std::string& consequence);

}  // namespace eng::assets_detail
