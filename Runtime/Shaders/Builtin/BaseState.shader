// The state every parsed shader starts from: fog from the global properties, back faces culled.
Shader "__BaseState__" {
SubShader {
  Fog {
    Mode [_FogMode] range [_FogStart], [_FogEnd] density [_FogDensity] Color [_FogColor]
  }
  Cull Back ZTest Lequal Lighting Off
  Pass {}
}
}
