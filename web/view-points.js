// Places in the view named without node ids, as the server reads them too: the path of
// element children from the body (a spelling mark's children count as its parent's: marks
// come and go with the background spell check) and, in the element the path ends at, the
// count of characters and elements before the place. Such a place survives the server
// renewing the ids of the nodes around it, and names the same spot in a view of the same
// document built afresh.

const isText = (node) => node.nodeType === Node.TEXT_NODE;

export const isSpellingMark = (node) => node.nodeType === Node.ELEMENT_NODE &&
  node.localName === 'span' && node.classList.contains('ovMisspelled');

// The children of element with each spelling mark replaced by its own children.
function flatChildren(element) {
  const out = [];
  for (const child of element.childNodes) {
    if (isSpellingMark(child)) out.push(...child.childNodes);
    else out.push(child);
  }
  return out;
}

const itemsOf = (node) => (isText(node) ? node.data.length : 1);

function itemsBefore(container, stop) {
  let items = 0;
  for (const child of flatChildren(container)) {
    if (child === stop) break;
    items += itemsOf(child);
  }
  return items;
}

// The portable form of the DOM point (node, offset) inside body; null outside it.
export function portableOf(body, node, offset) {
  if (!node || !body.contains(node)) return null;
  let container;
  let items;
  if (node.nodeType !== Node.ELEMENT_NODE) {
    const parent = node.parentNode;
    container = isSpellingMark(parent) ? parent.parentNode : parent;
    items = itemsBefore(container, node) + (isText(node) ? Math.min(offset, node.data.length) : 0);
  } else if (isSpellingMark(node) && node !== body) {
    container = node.parentNode;
    items = itemsBefore(container, node.firstChild ?? node.nextSibling);
    const kids = node.childNodes;
    for (let i = 0; i < Math.min(offset, kids.length); ++i) items += itemsOf(kids[i]);
  } else {
    container = node;
    items = 0;
    const kids = node.childNodes;
    for (let i = 0; i < Math.min(offset, kids.length); ++i) {
      const kid = kids[i];
      items += isSpellingMark(kid) ? [...kid.childNodes].reduce((n, k) => n + itemsOf(k), 0) : itemsOf(kid);
    }
  }
  const path = [];
  for (let at = container; at !== body;) {
    const parent = at.parentNode;
    if (!parent) return null;
    const holder = isSpellingMark(parent) ? parent.parentNode : parent;
    let index = 0;
    for (const child of flatChildren(holder)) {
      if (child === at) break;
      if (!isText(child)) ++index;
    }
    path.push(index);
    at = holder;
  }
  path.reverse();
  return { path, offset: items };
}

// The element a path of element children leads to from body, or null.
function elementAtPath(body, path) {
  if (!Array.isArray(path)) return null;
  let container = body;
  for (const step of path) {
    let index = 0;
    let next = null;
    for (const child of flatChildren(container)) {
      if (isText(child)) continue;
      if (index++ === step) {
        next = child;
        break;
      }
    }
    if (!next || next.nodeType !== Node.ELEMENT_NODE) return null;
    container = next;
  }
  return container;
}

// The DOM point a portable place names in body, or null when its path leads nowhere.
// A place between two text nodes is the end of the first.
export function resolvePortable(body, point) {
  if (!point) return null;
  const container = elementAtPath(body, point.path);
  if (!container) return null;
  let left = Number(point.offset) || 0;
  for (const child of flatChildren(container)) {
    if (isText(child)) {
      if (left <= child.data.length) return [child, left];
      left -= child.data.length;
      continue;
    }
    if (left === 0) return [child.parentNode, Array.prototype.indexOf.call(child.parentNode.childNodes, child)];
    --left;
  }
  return [container, container.childNodes.length];
}

// Elements that hold lines of text; formatting elements (b, i, font, a, span...) are not.
const BLOCKS = new Set([
  'body', 'p', 'div', 'li', 'td', 'th', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'pre', 'blockquote',
  'address', 'center', 'dd', 'dt', 'dl', 'ul', 'ol', 'table', 'tbody', 'thead', 'tfoot', 'tr',
  'caption', 'form', 'fieldset', 'legend', 'hr', 'menu', 'dir', 'listing', 'xmp',
]);

function blockOf(body, node) {
  let at = node.nodeType === Node.ELEMENT_NODE ? node : node.parentNode;
  while (at && at !== body && !BLOCKS.has(at.localName)) at = at.parentNode;
  return at ?? body;
}

// A place as its block's path and the characters of the block before it: the caret the
// page keeps while the server's changes come in. Unlike portableOf, it does not move when
// the server wraps typed text in formatting (a bold word) or unwraps it.
export function blockPointOf(body, node, offset) {
  if (!node || !body.contains(node)) return null;
  const block = blockOf(body, node);
  const where = portableOf(body, block, 0);
  if (!where) return null;
  const range = body.ownerDocument.createRange();
  range.setStart(block, 0);
  range.setEnd(node, offset);
  return { path: where.path, chars: range.toString().length };
}

// Whether data holds text at offset; a space and a no-break space count as one (the server
// decides which of them a blank is).
export function holds(data, offset, text) {
  const blank = (value) => value.replaceAll('\u00a0', ' ');
  return blank(data.slice(offset, offset + text.length)) === blank(text);
}

// The DOM point a block place names, or null. Where two texts meet, the end of the first,
// unless `holding` is given: then the first of the two whose text there starts with it.
export function resolveBlockPoint(body, point, holding) {
  const block = point && elementAtPath(body, point.path);
  if (!block) return null;
  let left = Number(point.chars) || 0;
  const walker = body.ownerDocument.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  for (let text = walker.nextNode(); text; text = walker.nextNode()) {
    if (left <= text.data.length && (holding === undefined || holds(text.data, left, holding))) {
      return [text, left];
    }
    if (left < text.data.length) return holding === undefined ? [text, left] : null;
    left -= text.data.length;
  }
  return holding === undefined ? [block, block.childNodes.length] : null;
}
