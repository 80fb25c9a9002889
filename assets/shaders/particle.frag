// Particles: the quad's shape comes from _Look (0 soft puff, 1 hard square, 2 streak, 3 feather) times the
// vertex colour and _MainTex; blended additively or by alpha as the shader's state says.
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Look;

void main() {
    vec2 p = vUvRaw * 2.0 - 1.0;
    float shape;
    int look = int(_Look + 0.5);
    if (look == 1) {
        shape = 1.0 - smoothstep(0.85, 1.0, max(abs(p.x), abs(p.y)));
    } else if (look == 2) {
        shape = (1.0 - smoothstep(0.2, 1.0, abs(p.x))) * (1.0 - smoothstep(0.6, 1.0, abs(p.y)));
    } else if (look == 3) {
        float r = length(vec2(p.x, p.y * 0.9));
        float vein = 1.0 - 0.35 * (1.0 - smoothstep(0.0, 0.12, abs(p.x)));
        shape = (1.0 - smoothstep(0.75, 1.0, r)) * vein;
    } else {
        float r = length(p);
        shape = pow(clamp(1.0 - r, 0.0, 1.0), 1.6);
    }
    vec4 c = _Color * vColor * texture(_MainTex, vUv);
    c.a *= shape;
    if (c.a < 0.003) discard;
    fragColor = vec4(ApplyGrayscale(c.rgb), c.a);
}
