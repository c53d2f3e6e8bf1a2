Shader "Effects/Trail" {
  SubShader {
    Tags { "Queue"="Transparent" }
    Lighting Off ZWrite Off Cull Off Fog { Mode Off } Blend SrcAlpha OneMinusSrcAlpha
    BindChannels { Bind "vertex", vertex Bind "color", color }
    Pass { }
  }
}
