// The web page in Debian's headless Chromium. One process runs the areas one
// after another, so the paced run has the machine to itself.
'use strict';
require('./picture.js');
require('./fit.js');
require('./touch.js');
require('./paced.js');
require('./errors.js');
require('./loading.js');
require('./keys.js');
require('./seek.js');
require('./player.js');
require('./embed.js');
require('./inspector.js');
require('./solo.js');
require('./look.js');
require('./serve.js');
