// Decal painting: the decal image as the projector's box sees it, tinted by _BaseColor, nothing outside the
// box. _BACKFACECULLING skips the surfaces facing away from the projector (_DecalForward, its look axis).
// ERASE writes only coverage, and the eraser's blending takes that much away from what is painted.
uniform sampler2D _Decal;
uniform vec4 _BaseColor;
uniform vec4 _DecalForward;

in vec4 vProjected;
in vec3 vNormal;
out vec4 fragColor;

void main() {
    vec3 p = vProjected.xyz / vProjected.w;
    if (any(greaterThan(abs(p), vec3(1.0)))) discard;
#ifdef _BACKFACECULLING
    if (dot(vNormal, _DecalForward.xyz) > 0.0) discard;
#endif
    vec2 st = p.xy * 0.5 + 0.5;
    vec4 c = texture(_Decal, vec2(st.x, 1.0 - st.y)) * _BaseColor;
#ifdef ERASE
    fragColor = vec4(0.0, 0.0, 0.0, c.a);
#else
    fragColor = c;
#endif
}
