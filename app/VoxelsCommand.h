#pragma once
// `slowshot voxels`: runs the voxel generation of a voxel target (the humanoid figure) in a scratch engine,
// as a scene editor would, and reports what it made: one JSON line with the mode, the voxel count and each
// body part's voxels; with --out, the voxels themselves (local positions, mesh vertex indices, the parts'
// ids) as a JSON file. Settings that cannot work (a density below 1, a voxel size of 0 or less) print what
// is wrong and exit with 1.
#include <ostream>
#include <string>

namespace app {

struct VoxelsRequest {
    std::string mode = "vertex";  // "vertex" or "grid"
    int density = 12;             // grid divisions on every axis
    float size = 0.07f;           // voxel size
    float merge = 0.6f;           // vertex mode: vertices closer than size x merge share a voxel
    float height = 1.7f;          // the figure's height
    std::string out;              // where to write the voxels (empty: nowhere)
};

int RunVoxels(const VoxelsRequest& request, std::ostream& out, std::ostream& err);

}  // namespace app
