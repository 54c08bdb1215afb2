import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [react()],
  server: { port: 1420, strictPort: true },
  build: {
    target: 'safari16',
    cssCodeSplit: false,
    // The window's content policy refuses fonts and media given as data addresses.
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 800,
    // The window's engine fetches a module again for its import even once a preload link has fetched it, so preloading
    // only doubled each file fetched on demand. A file's own imports are asked for as soon as it has arrived.
    modulePreload: false,
  },
  // Leaves room for the waits of a test, each of which may take up to five seconds on a busy machine.
  test: { environment: 'jsdom', setupFiles: ['src/testing/setup.ts'], testTimeout: 20_000 },
});
