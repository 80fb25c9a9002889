// Shadow caster pass: depth only, from the light's view. SKINNED: posed by the bones first (skinning.glsl).
layout(location = 0) in vec3 aPosition;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
void main() {
    vec4 position = vec4(aPosition, 1.0);
#ifdef SKINNED
    position = SkinMatrix() * position;
#endif
    gl_Position = _MatrixVP * _ObjectToWorld * position;
}
