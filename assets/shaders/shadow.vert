// Shadow caster pass: depth only, from the light's view.
layout(location = 0) in vec3 aPosition;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
void main() { gl_Position = _MatrixVP * _ObjectToWorld * vec4(aPosition, 1.0); }
