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
  },
  test: { environment: 'jsdom', setupFiles: ['src/testing/setup.ts'] },
});
