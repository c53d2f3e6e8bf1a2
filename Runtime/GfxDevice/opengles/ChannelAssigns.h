#pragma once

// Which mesh channel feeds which vertex input of the pipeline, for one draw: the shader system's
// channel assignments, which the vertex buffers read.

#include "External/glazewerk/Library/ChannelAssigns.h"

// The device names channels and vertex inputs unqualified.
using Glazewerk::ShaderChannel;
using Glazewerk::VertexComponent;
using Glazewerk::kShaderChannelNone;
using Glazewerk::kShaderChannelVertex;
using Glazewerk::kShaderChannelNormal;
using Glazewerk::kShaderChannelColor;
using Glazewerk::kShaderChannelTexCoord0;
using Glazewerk::kShaderChannelTexCoord1;
using Glazewerk::kShaderChannelTangent;
using Glazewerk::kShaderChannelCount;
using Glazewerk::kVertexCompNone;
using Glazewerk::kVertexCompVertex;
using Glazewerk::kVertexCompColor;
using Glazewerk::kVertexCompNormal;
using Glazewerk::kVertexCompTexCoord;
using Glazewerk::kVertexCompTexCoord0;
using Glazewerk::kVertexCompTexCoord1;
using Glazewerk::kVertexCompTexCoord7;
using Glazewerk::kVertexCompAttrib0;
using Glazewerk::kVertexCompAttrib15;
using Glazewerk::kVertexCompCount;
