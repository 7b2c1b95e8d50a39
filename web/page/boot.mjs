// The page's first script. A module imported statically that fails to load
// stops the page without a word; imported here, any failure to load or
// start the game is caught and told in plain words, its details left to
// the console. A main.mjs cut short that still parses has no start.

import('./main.mjs')
  .then((page) => page.start())
  .catch((error) => {
    console.error(error);
    document.getElementById('status').textContent = 'The game could not be loaded.';
    const message = document.getElementById('message');
    message.textContent = 'A file of the game did not arrive whole. Reload the page to try again.';
    message.hidden = false;
    document.documentElement.dataset.gaveUp = 'true';
  });
