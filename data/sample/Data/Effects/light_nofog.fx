// Lightning
float4x4 g_mWorldViewProjection : WORLDVIEWPROJECTION;
float4 g_vLight : LIGHTDIRECTION;
texture tex0;
technique Lightning { pass P0 { AlphaBlendEnable = true; SrcBlend = 5; DestBlend = 2; ZWriteEnable = false; FogEnable = false; } }
