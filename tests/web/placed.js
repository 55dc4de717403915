'use strict';
// Where the picture lies on the page, as the fit and touch tests check it.
const assert = require('node:assert/strict');

// The box lies wholly inside a width x height viewport (CSS pixels).
function assertInside(box, width, height, what) {
  assert.ok(
    box.left >= 0 && box.top >= 0 && box.right <= width + 1e-6 && box.bottom <= height + 1e-6,
    `the picture ${JSON.stringify(box)} is inside the ${what}`,
  );
}

module.exports = { assertInside };
