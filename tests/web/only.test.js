require('./player.js');
