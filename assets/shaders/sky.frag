// A soft sky gradient by the view ray's height: warm haze at the horizon to blue at the top, with a gentle
// glow around the sun.
in vec2 vNdc;
uniform mat4 _InverseVP;
uniform vec3 _WorldSpaceCameraPos;
uniform vec3 _SkyTop;
uniform vec3 _SkyHorizon;
uniform vec3 _SkyGround;
uniform vec3 _LightDir;
uniform vec3 _LightColor;
out vec4 fragColor;

void main() {
    vec4 far = _InverseVP * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - _WorldSpaceCameraPos);
    float up = dir.y;
    vec3 c = up >= 0.0 ? mix(_SkyHorizon, _SkyTop, pow(smoothstep(0.0, 0.45, up), 0.7))
                       : mix(_SkyHorizon, _SkyGround, smoothstep(0.0, 0.3, -up));
    float sun = max(dot(dir, -_LightDir), 0.0);
    c += _LightColor * (pow(sun, 24.0) * 0.25 + pow(sun, 600.0) * 0.8);
    fragColor = vec4(c, 1.0);
}
