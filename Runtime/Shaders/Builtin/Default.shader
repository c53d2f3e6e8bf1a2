// The fallback of every shader that fails: a grey lit pass and a dark-red back-face pass.
Shader "Default" {
  SubShader {
    Lighting on
    Material {
      Ambient (.5,.5,.5,1)
      Diffuse (.5,.5,.5,1)
      Specular (.1,.1,.1)
    }
    Pass {}
    Pass { Material {Diffuse (.5,0,0)} Cull Front ZWrite On }
  }
}
