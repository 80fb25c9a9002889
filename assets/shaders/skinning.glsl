// Skinning on the GPU, put before the SKINNED variant of a vertex stage: up to four bones per vertex, each
// matrix taking the vertex from the bind pose into the skinned renderer's own space. Index 64 of the block is
// always the identity (where out-of-range bone indices point); weights are made to sum to one, and a vertex
// without any weight stays where the bind pose puts it. The same pose as the CPU bake of the mesh.
layout(location = 4) in uvec4 aBoneIndex;
layout(location = 5) in vec4 aBoneWeight;

layout(std140) uniform SkinBones {
    mat4 _Bones[65];
};

mat4 SkinMatrix() {
    float total = aBoneWeight.x + aBoneWeight.y + aBoneWeight.z + aBoneWeight.w;
    if (total <= 0.0) return mat4(1.0);
    mat4 m = _Bones[aBoneIndex.x] * aBoneWeight.x + _Bones[aBoneIndex.y] * aBoneWeight.y +
             _Bones[aBoneIndex.z] * aBoneWeight.z + _Bones[aBoneIndex.w] * aBoneWeight.w;
    return m * (1.0 / total);
}

// The normal through the inverse transpose of the skin matrix (its cofactors, the determinant's sign kept),
// of unit length.
vec3 SkinNormal(mat4 skin, vec3 normal) {
    vec3 c0 = skin[0].xyz, c1 = skin[1].xyz, c2 = skin[2].xyz;
    vec3 n = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1)) * normal;
    if (dot(c0, cross(c1, c2)) < 0.0) n = -n;
    float l = length(n);
    return l > 1e-12 ? n / l : vec3(0.0, 1.0, 0.0);
}
