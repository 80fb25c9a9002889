// Unlit: _Color x _MainTex x vertex colour, with grayscale and fog. Lines, trails, the outline and UI-like
// world quads use it.
uniform vec4 _Color;
uniform sampler2D _MainTex;

void main() {
    vec4 c = _Color * texture(_MainTex, vUv) * vColor;
    fragColor = vec4(ApplyFog(ApplyGrayscale(c.rgb)), c.a);
}
