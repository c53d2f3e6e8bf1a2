Shader "Terrain" {
  Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _MainTex ("Grain (RGB)", 2D) = "white" {}
  }
  SubShader {
    Pass {
      Material { Diffuse [_Color] Ambient [_Color] }
      ColorMaterial AmbientAndDiffuse
      Lighting On
      BindChannels { Bind "Vertex", vertex Bind "Normal", normal Bind "Color", color Bind "TexCoord", texcoord }
      SetTexture [_MainTex] { combine texture * primary double, texture * primary }
    }
  }
}
