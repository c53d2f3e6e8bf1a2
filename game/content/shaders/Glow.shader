Shader "Glow" {
  Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
  }
  SubShader {
    Pass {
      Lighting Off
      SetTexture [_MainTex] { constantColor [_Color] combine texture * constant }
    }
  }
}
