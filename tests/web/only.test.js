require('./fit.js');
