require('./errors.js'); require('./keys.js');
