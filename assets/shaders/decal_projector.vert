// Decal painting: the mesh is drawn in its texture space (each vertex lands at its UV in the decal colour
// map), while its world position is projected through the projector's box for the fragment stage.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;

uniform mat4 _ObjectToWorld;
uniform mat3 _NormalMatrix;
uniform mat4 _MatrixVP;

out vec4 vProjected;
out vec3 vNormal;

void main() {
    vProjected = _MatrixVP * (_ObjectToWorld * vec4(aPosition, 1.0));
    vNormal = normalize(_NormalMatrix * aNormal);
    // Mesh UV (0, 0) is the bottom-left of a picture; the map's first row is its top (as every Image's).
    gl_Position = vec4(aUv.x * 2.0 - 1.0, (1.0 - aUv.y) * 2.0 - 1.0, 0.0, 1.0);
}
