// What of the page's own files failed to arrive whole, in plain words. None
// of them stops the race: a picture or the style sheet cut short leaves the
// handset looking wrong, a font leaves its texts to the system's fonts.

export const RELOAD = 'Reload the page to try again.';

// Whether a picture arrived whole. One cut short still shows what came, and
// says it loaded; but no bitmap can be made of it.
async function whole(picture) {
  if (!picture.complete) {
    await new Promise((done) => {
      picture.addEventListener('load', done, { once: true });
      picture.addEventListener('error', done, { once: true });
    });
  }
  if (picture.naturalWidth === 0) return false;
  try {
    (await createImageBitmap(picture)).close();
    return true;
  } catch {
    return false;
  }
}

// The sentences to show once the page's fonts have been asked for.
export async function filesNotWhole(document) {
  const said = [];
  const pictures = await Promise.all([...document.images].map(whole));
  if (pictures.includes(false)) said.push(`A picture of the game did not arrive whole, so the page may look wrong. ${RELOAD}`);
  // The style sheet's last rule: missing unless the sheet came to its end.
  if (getComputedStyle(document.documentElement).getPropertyValue('--page-css-end') === '') {
    said.push(`The page's style did not arrive whole, so it may look wrong. ${RELOAD}`);
  }
  if ([...document.fonts].some((face) => face.status === 'error')) {
    said.push("A font of the page did not arrive: its texts show in one of this system's fonts.");
  }
  return said;
}
