// The monitor look in the page: the frame as a period VGA monitor lit it,
// drawn by WebGL2 on a canvas over the exact one, with the kernels the
// program works out (host/common/MonitorModel.h, the same the window and the
// recorder draw with). Loaded when the look is first shown. Passes into
// float textures, each over as few pixels as it can: the light of each
// machine pixel; the halo across, then down; the beam across at the
// picture's width; then each device pixel sums three lines' beams and the
// halo, and is encoded as sRGB.

const kWidth = 640;
const kHeight = 480;
const kMostScale = 8;

const vertexShader = `#version 300 es
in vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;

// A texel of a texture as large as the frame (or `width` across), black beyond it.
const fetch = (width) => `
vec3 at(sampler2D source, ivec2 p) {
  if (p.x < 0 || p.y < 0 || p.x >= ${width} || p.y >= ${kHeight}) return vec3(0.0);
  return texelFetch(source, p, 0).rgb;
}`;

// The light of a machine pixel: its level to the power of the tube's gamma.
const lightShader = `#version 300 es
precision highp float;
uniform sampler2D frame;
uniform float gamma;
out vec4 colour;
void main() { colour = vec4(pow(texelFetch(frame, ivec2(gl_FragCoord.xy), 0).rgb, vec3(gamma)), 1.0); }`;

// One direction of the halo: taps 0..9 either side.
const haloShader = `#version 300 es
precision highp float;
uniform sampler2D source;
uniform ivec2 step;
uniform float taps[10];
out vec4 colour;
${fetch(kWidth)}
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec3 sum = taps[0] * at(source, p);
  for (int d = 1; d <= 9; ++d) sum += taps[d] * (at(source, p - d * step) + at(source, p + d * step));
  colour = vec4(sum, 1.0);
}`;

// The beam across each line, at the picture's width: column q of each pixel.
const acrossShader = `#version 300 es
precision highp float;
uniform sampler2D light;
uniform int scale;
uniform float horizontal[${5 * kMostScale}];
out vec4 colour;
${fetch(kWidth)}
void main() {
  ivec2 out_ = ivec2(gl_FragCoord.xy);
  int x = out_.x / scale, q = out_.x - x * scale;
  vec3 sum = vec3(0.0);
  for (int dx = -2; dx <= 2; ++dx) sum += horizontal[q * 5 + dx + 2] * at(light, ivec2(x + dx, out_.y));
  colour = vec4(sum, 1.0);
}`;

const pictureShader = `#version 300 es
precision highp float;
uniform sampler2D across, halo;
uniform int scale;
uniform float vertical[${3 * kMostScale}];
uniform float gain, share, maskLevel, bulge, cornerLight;
uniform bool mask, curvature;
out vec4 colour;
${fetch(`${kWidth} * scale`)}
vec3 srgb(vec3 light) {
  return mix(12.92 * light, 1.055 * pow(light, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), light));
}
void main() {
  ivec2 size = ivec2(${kWidth}, ${kHeight}) * scale;
  // Device pixels from the top, as the frame's lines are.
  ivec2 out_ = ivec2(int(gl_FragCoord.x), size.y - 1 - int(gl_FragCoord.y));
  float falloff = 1.0;
  if (curvature) {
    vec2 uv = (vec2(out_) + 0.5) / vec2(size) * 2.0 - 1.0;
    float r2 = dot(uv, uv);
    vec2 from = (uv * (1.0 + bulge * r2) + 1.0) / 2.0 * vec2(size);
    if (from.x < 0.0 || from.y < 0.0 || from.x >= float(size.x) || from.y >= float(size.y)) {
      colour = vec4(0.0, 0.0, 0.0, 1.0);
      return;
    }
    out_ = ivec2(from);
    falloff = 1.0 - (1.0 - cornerLight) * r2 / 2.0;
  }
  int y = out_.y / scale, r = out_.y - y * scale;
  vec3 beam = vertical[r * 3] * at(across, ivec2(out_.x, y - 1)) + vertical[r * 3 + 1] * at(across, ivec2(out_.x, y))
            + vertical[r * 3 + 2] * at(across, ivec2(out_.x, y + 1));
  vec3 light = gain * beam + share * texelFetch(halo, ivec2(out_.x / scale, y), 0).rgb;
  if (mask) {
    int dot_ = int(gl_FragCoord.x) % 3;
    light *= vec3(dot_ == 0 ? 1.0 : maskLevel, dot_ == 1 ? 1.0 : maskLevel, dot_ == 2 ? 1.0 : maskLevel);
  }
  colour = vec4(srgb(min(light * falloff, vec3(1.0))), 1.0);
}`;

// Null when the browser gives no WebGL2 with float render targets.
// `models` is the page's models module (page-models.js), which holds the kernels.
export function createMonitorLook(player, screen, models, look, scaleOf) {
  const canvas = document.createElement('canvas');
  canvas.id = 'monitor';
  canvas.hidden = true;
  // Over the exact picture, which still takes the clicks and taps.
  Object.assign(canvas.style, {
    position: 'absolute',
    left: '0',
    top: '0',
    transformOrigin: '0 0',
    pointerEvents: 'none',
  });
  const gl = canvas.getContext('webgl2', { alpha: false, antialias: false, preserveDrawingBuffer: true });
  if (!gl?.getExtension('EXT_color_buffer_float')) return null;
  screen.after(canvas);

  function program(fragment) {
    const made = gl.createProgram();
    for (const [type, text] of [
      [gl.VERTEX_SHADER, vertexShader],
      [gl.FRAGMENT_SHADER, fragment],
    ]) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, text);
      gl.compileShader(shader);
      gl.attachShader(made, shader);
    }
    gl.bindAttribLocation(made, 0, 'corner');
    gl.linkProgram(made);
    if (!gl.getProgramParameter(made, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(made));
    const uniforms = {};
    const count = gl.getProgramParameter(made, gl.ACTIVE_UNIFORMS);
    for (let i = 0; i < count; ++i) {
      const name = gl.getActiveUniform(made, i).name.replace('[0]', '');
      uniforms[name] = gl.getUniformLocation(made, name);
    }
    return { made, uniforms };
  }
  const lightPass = program(lightShader);
  const halo = program(haloShader);
  const acrossPass = program(acrossShader);
  const picture = program(pictureShader);

  const square = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, square);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);

  // A texture and, for those drawn into, its framebuffer.
  function target(format, width, height) {
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texStorage2D(gl.TEXTURE_2D, 1, format, width, height);
    const buffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, buffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    return { texture, buffer, width, height };
  }
  // Textures keep the frame's rows from the top, as its lines are.
  const frame = target(gl.RGBA8, kWidth, kHeight);
  const light = target(gl.RGBA32F, kWidth, kHeight);
  const haloAcross = target(gl.RGBA32F, kWidth, kHeight);
  const haloDown = target(gl.RGBA32F, kWidth, kHeight);
  let across = null; // as wide as the picture

  let scale = 0;
  let figures = null;
  let last = null; // the frame's pixels, RGBA

  function setScale(wanted) {
    if (wanted === scale) return;
    scale = wanted;
    const count = scale * 3 + scale * 5 + 1 + 10 + 5;
    const kernels = models._monitor_kernels(scale);
    const k = new Float32Array(models.HEAPU8.buffer, kernels, count).slice();
    figures = {
      vertical: k.slice(0, 3 * scale),
      horizontal: k.slice(3 * scale, 8 * scale),
      gain: k[8 * scale],
      taps: k.slice(8 * scale + 1, 8 * scale + 11),
      share: k[8 * scale + 11],
      maskLevel: k[8 * scale + 12],
      bulge: k[8 * scale + 13],
      cornerLight: k[8 * scale + 14],
      gamma: k[8 * scale + 15],
    };
    if (across) {
      gl.deleteTexture(across.texture);
      gl.deleteFramebuffer(across.buffer);
    }
    across = target(gl.RGBA32F, kWidth * scale, kHeight);
    canvas.width = kWidth * scale;
    canvas.height = kHeight * scale;
  }

  // Draws `made` into `into` (null: the canvas) from `sources`, its uniforms set by `set`.
  function pass(made, into, sources, set) {
    gl.useProgram(made.made);
    sources.forEach(([name, source], unit) => {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, source.texture);
      gl.uniform1i(made.uniforms[name], unit);
    });
    set(made.uniforms);
    gl.bindFramebuffer(gl.FRAMEBUFFER, into ? into.buffer : null);
    gl.viewport(0, 0, into ? into.width : canvas.width, into ? into.height : canvas.height);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }

  function draw() {
    if (!last || !scale) return;
    gl.bindTexture(gl.TEXTURE_2D, frame.texture);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, kWidth, kHeight, gl.RGBA, gl.UNSIGNED_BYTE, last);
    pass(lightPass, light, [['frame', frame]], (u) => gl.uniform1f(u.gamma, figures.gamma));
    const haloStep = (dx, dy) => (u) => {
      gl.uniform2i(u.step, dx, dy);
      gl.uniform1fv(u.taps, figures.taps);
    };
    pass(halo, haloAcross, [['source', light]], haloStep(1, 0));
    pass(halo, haloDown, [['source', haloAcross]], haloStep(0, 1));
    pass(acrossPass, across, [['light', light]], (u) => {
      gl.uniform1i(u.scale, scale);
      gl.uniform1fv(u.horizontal, figures.horizontal);
    });
    pass(
      picture,
      null,
      [
        ['across', across],
        ['halo', haloDown],
      ],
      (u) => {
        gl.uniform1i(u.scale, scale);
        gl.uniform1fv(u.vertical, figures.vertical);
        for (const name of ['gain', 'share', 'maskLevel', 'bulge', 'cornerLight']) gl.uniform1f(u[name], figures[name]);
        gl.uniform1i(u.mask, look.mask ? 1 : 0);
        gl.uniform1i(u.curvature, look.curvature ? 1 : 0);
      },
    );
  }

  // The exact picture's place and scale, wherever the page puts it: the look
  // is drawn at the whole scale at or below it, and the browser scales the rest.
  function fit() {
    canvas.style.width = screen.style.width;
    canvas.style.height = screen.style.height;
    canvas.style.transform = screen.style.transform;
    setScale(Math.max(1, Math.min(kMostScale, Math.floor(scaleOf() + 1e-9))));
    draw();
  }
  new ResizeObserver(fit).observe(player);

  return {
    // A new frame, 640x480 RGBA.
    show(pixels) {
      last = pixels;
      if (!canvas.hidden) draw();
    },
    fit,
    shown(on) {
      canvas.hidden = !on;
      if (on) draw();
    },
  };
}
