// Lit, its scene values shared through the pool
float4x4 g_mViewInv : VIEWINVERSE;
float4 g_vLight : LIGHTDIRECTION;
float4 g_vLightColor : LIGHTCOLOR;
float4x4 g_mWorldViewProjection : WORLDVIEWPROJECTION;
float4x4 g_mViewProjection : VIEWPROJECTION;
float4x4 g_mWorldView : WORLDVIEW;
float4 g_vAmbient : AMBIENT;
float4 g_vCameraPos : CAMERAPOSITION;
texture tex0;
technique Lit { pass P0 { } }
