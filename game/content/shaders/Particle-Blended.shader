Shader "Particles/Alpha Blended" {
  Properties {
    _MainTex ("Particle Texture", 2D) = "white" {}
  }
  SubShader {
    Tags { "Queue"="Transparent" }
    Blend SrcAlpha OneMinusSrcAlpha
    Cull Off Lighting Off ZWrite Off Fog { Mode Off }
    BindChannels {
      Bind "Color", color
      Bind "Vertex", vertex
      Bind "TexCoord", texcoord
    }
    Pass { SetTexture [_MainTex] { combine texture * primary } }
  }
}
