Shader "Effects/Shadow" {
  Properties {
    _Color ("Shadow Color", Color) = (0, 0, 0, 0.5)
    _MainTex ("Shape (A)", 2D) = "white" {}
  }
  SubShader {
    Tags { "Queue"="Transparent" }
    Blend SrcAlpha OneMinusSrcAlpha
    Lighting Off ZWrite Off Offset -1, -1
    Pass { SetTexture [_MainTex] { constantColor [_Color] combine constant, texture * constant } }
  }
}
